#!/usr/bin/python3
# The servers of a published survey's tests, on 127.0.0.1 with ports the
# system picks: FTP plain and FTP with explicit TLS over one root, and HTTP
# and HTTPS (a CA made for the run) answering the survey's server scripts
# from files the tests write under WORKDIR/http. Prints one line of JSON with
# the ports and the CA file once every server listens, then serves until
# stdin closes.
#
#   svr_site.py WORKDIR FTPROOT [unused]
#
# A post to the address P is answered by the file "P.<req>" (req of the form
# body; "pre-upload" for a body of "basename=...", "time" for an empty one);
# a first line "HTTP <code>" sets the status. Downloads (req=download) send
# the file "<folder of P>/files/<subpath>/<name>" as an attachment; beside it
# a file of the same name and ".cut" makes the server stop half-way. A get
# is answered by the file of its path. Every body posted is appended to
# WORKDIR/http/posts.log, one a line. The FTP user may list but not fetch
# the files under FTPROOT/data/noread; the user "reader" (the same password)
# may only list and fetch.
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
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer

work, ftp_root = sys.argv[1], sys.argv[2]
http_root = os.path.join(work, "http")
os.makedirs(http_root, exist_ok=True)
config_logging(level=logging.ERROR)
USER, PASSWORD = "zq", "pw secret"


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


ca_key, ca = os.path.join(work, "ca.key"), os.path.join(work, "ca.pem")
key, csr, cert = (os.path.join(work, n) for n in ("server.key", "server.csr", "server.pem"))
ext = os.path.join(work, "ext.cnf")
openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
        "-days", "2", "-subj", "/CN=Test CA")
openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
        "-subj", "/CN=127.0.0.1")
with open(ext, "w") as f:
    f.write("subjectAltName=IP:127.0.0.1\n")
openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
        "-out", cert, "-days", "2", "-extfile", ext)
both = os.path.join(work, "server-both.pem")
with open(both, "w") as f:
    f.write(open(cert).read() + open(key).read())


class SecureData(TLS_DTPHandler):
    # A data connection readable before its command is taken for a closed
    # one; curl starts the TLS handshake there at once.
    def readable(self):
        if self._ssl_accepting:
            return True
        return super().readable()


class Secure(TLS_FTPHandler):
    dtp_handler = SecureData
    certfile = both
    tls_control_required = True
    tls_data_required = True


ftp_servers = []


def ftp_server(handler):
    a = DummyAuthorizer()
    a.add_user(USER, PASSWORD, ftp_root, perm="elradfmwMT")
    # A read-only account over the same root: every upload is refused.
    a.add_user("reader", PASSWORD, ftp_root, perm="elr")
    # Files under "noread" can be listed but not fetched.
    os.makedirs(os.path.join(ftp_root, "data", "noread"), exist_ok=True)
    a.override_perm(USER, os.path.join(ftp_root, "data", "noread"), "elw", recursive=True)
    handler.authorizer = a
    server = FTPServer(("127.0.0.1", 0), handler)
    ftp_servers.append(server)
    return server.socket.getsockname()[1]


def local(path):
    # The answer file of an address, kept inside the answer folder.
    full = os.path.normpath(os.path.join(http_root, path.lstrip("/")))
    return full if full.startswith(http_root + os.sep) else None


class Http(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body=b"", headers=(), length=None):
        self.send_response(code)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        if length is not None:
            self.close_connection = True

    def scripted(self, full):
        if not full or not os.path.isfile(full):
            return self.answer(404, b"not found")
        data = open(full, "rb").read()
        code = 200
        if data.startswith(b"HTTP "):
            first, _, data = data.partition(b"\n")
            code = int(first.split()[1])
        return self.answer(code, data)

    def do_GET(self):
        self.scripted(local(urllib.parse.unquote(self.path.split("?")[0])))

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(http_root, "posts.log"), "ab") as f:
            f.write(body + b"\n")
        path = urllib.parse.unquote(self.path.split("?")[0])
        text = body.decode("latin-1")
        fields = {k: v[0] for k, v in
                  urllib.parse.parse_qs(text, keep_blank_values=True).items()}
        if not text:
            req = "time"
        elif text.startswith("basename="):
            req = "pre-upload"
        else:
            req = fields.get("req", "")
        if req == "download":
            sub = fields.get("subpath", "").replace("\\", "/")
            full = local(os.path.join(os.path.dirname(path), "files", sub, fields.get("name", "")))
            if not full or not os.path.isfile(full):
                return self.answer(404, b"Error=no such file\r\n")
            data = open(full, "rb").read()
            disposition = [("Content-Disposition",
                            'attachment; filename="%s"' % os.path.basename(full))]
            if os.path.exists(full + ".cut"):
                return self.answer(200, data[: len(data) // 2], disposition, len(data))
            return self.answer(200, data, disposition)
        return self.scripted(local(path + "." + req))


def http_server(secure):
    server = ThreadingHTTPServer(("127.0.0.1", 0), Http)
    if secure:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


ports = {
    "ftp": ftp_server(FTPHandler),
    "ftps": ftp_server(Secure),
    "http": http_server(False),
    "https": http_server(True),
    "ca": ca,
}
threading.Thread(target=ftp_servers[0].serve_forever, kwargs={"handle_exit": False},
                 daemon=True).start()
print(json.dumps(ports), flush=True)
sys.stdin.read()
