# A web site of a folder for the address tests: Python's http.server on
# 127.0.0.1, the port printed on the first line; a folder that holds a file
# named "forbidden" answers 403. Ends when its standard input closes.
import functools
import http.server
import os
import sys
import threading


class Site(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and os.path.exists(os.path.join(path, "forbidden")):
            self.send_error(403)
            return None
        return super().send_head()


handler = functools.partial(Site, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_address[1], flush=True)
sys.stdin.read()
