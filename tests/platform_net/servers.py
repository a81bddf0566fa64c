#!/usr/bin/python3
# The servers of the transfer tests, all on 127.0.0.1 with ports the system
# picks: FTP plain, FTP with explicit TLS, FTP refusing PWD, FTP without
# MLSD, FTP breaking off listings, and a scripted HTTP and HTTPS server. Certificates are made for the
# run with openssl: a CA and a server certificate it signed, and a second,
# unrelated CA. Prints one line of JSON with the ports and files once every
# server listens, then serves until stdin closes.
#
#   servers.py WORKDIR FTPROOT FIXTURES
import json
import logging
import os
import ssl
import subprocess
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.log import config_logging
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

work, ftp_root, fixtures = sys.argv[1], sys.argv[2], sys.argv[3]
config_logging(level=logging.DEBUG if os.environ.get("ZQ_NET_LOG") else logging.ERROR)
USER, PASSWORD = "zq", "pw secret"


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_certificates():
    ca_key, ca = os.path.join(work, "ca.key"), os.path.join(work, "ca.pem")
    other_key, other = os.path.join(work, "other.key"), os.path.join(work, "other.pem")
    key, csr, cert = (os.path.join(work, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(work, "ext.cnf")
    for k, c, cn in ((ca_key, ca, "Test CA"), (other_key, other, "Other CA")):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", k, "-out", c,
                "-days", "2", "-subj", "/CN=" + cn)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
            "-subj", "/CN=127.0.0.1")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    both = os.path.join(work, "server-both.pem")
    with open(both, "w") as f:
        f.write(open(cert).read() + open(key).read())
    return ca, other, cert, key, both


ca, other_ca, cert, key, both = make_certificates()


def authorizer():
    a = DummyAuthorizer()
    a.add_user(USER, PASSWORD, ftp_root, perm="elradfmwMT")
    return a


class Plain(FTPHandler):
    pass


class SecureData(TLS_DTPHandler):
    # pyftpdlib takes a data connection that is readable before its command
    # for a closed one; curl starts the TLS handshake there at once.
    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()


class Secure(TLS_FTPHandler):
    dtp_handler = SecureData
    certfile = both
    tls_control_required = True
    tls_data_required = True


class NoPwd(FTPHandler):
    def ftp_PWD(self, line):
        self.respond("550 Not telling.")


class Drop(FTPHandler):
    # Breaks the connection off when asked for a listing.
    def ftp_MLSD(self, path):
        self.close()

    ftp_LIST = ftp_MLSD


class NoMlsd(FTPHandler):
    proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in ("MLSD", "MLST")}


ftp_servers = []


# The acceptors of every FTP server share pyftpdlib's one loop, which a
# single thread runs (started once all of them exist).
def ftp_server(handler):
    handler.authorizer = authorizer()
    server = FTPServer(("127.0.0.1", 0), handler)
    ftp_servers.append(server)
    return server.socket.getsockname()[1]


bodies = []  # the bodies of the posts, in order


class Http(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body=b"", headers=(), length=True):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def route(self, body):
        path = self.path.split("?")[0]
        if path.startswith("/status/"):
            return self.answer(int(path[8:]), b"status page")
        if path == "/nolength":
            return self.answer(200, b"A" * 70000 + b"END", length=False)
        if path == "/exact":
            return self.answer(200, bytes((i * 7) % 251 for i in range(10000)))
        if path == "/echo":
            return self.answer(200, b"Got=" + body + b"\r\n")
        if path == "/lastbody":
            return self.answer(200, bodies[-1] if bodies else b"")
        if path == "/redirect":
            return self.answer(302, b"", [("Location", "/files/status.txt")])
        if path.startswith("/files/"):
            name = os.path.basename(path[7:])
            full = os.path.join(fixtures, name)
            if not os.path.isfile(full):
                return self.answer(404, b"not found")
            data = open(full, "rb").read()
            headers = []
            if name.endswith(".sdh"):
                headers.append(("Content-Disposition", 'attachment; filename="%s"' % name))
            return self.answer(200, data, headers)
        return self.answer(404, b"no such page")

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(n)
        bodies.append(body)
        # Posts to the script name the answer file in "name=".
        if self.path.startswith("/script"):
            fields = urllib.parse.parse_qs(body.decode("latin-1"), keep_blank_values=True)
            fields = {k: v[0] for k, v in fields.items()}
            self.path = "/files/" + fields.get("name", "")
            if fields.get("req") == "status":
                self.path = "/files/status.txt"
        self.route(body)


def http_server(secure):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Http)
    if secure:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


ports = {
    "ftp": ftp_server(Plain),
    "ftps": ftp_server(Secure),
    "nopwd": ftp_server(NoPwd),
    "nomlsd": ftp_server(NoMlsd),
    "drop": ftp_server(Drop),
    "http": http_server(False),
    "https": http_server(True),
    "ca": ca,
    "otherCa": other_ca,
}
threading.Thread(target=ftp_servers[0].serve_forever, kwargs={"handle_exit": False},
                 daemon=True).start()
print(json.dumps(ports), flush=True)
sys.stdin.read()
