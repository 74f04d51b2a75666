#!/usr/bin/env python3
"""A time-stamping service for the tests of a signed release: answers each
RFC 3161 request posted to it with openssl's reply, signed by the throwaway
time-stamping certificate in KEYS (make_throwaway_keys.sh). Prints the
port it listens on, on 127.0.0.1, then serves until it is stopped.

  throwaway_tsa.py KEYS
"""
import http.server
import os
import subprocess
import sys
import tempfile


def serve(keys):
    class Service(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers["Content-Length"]))
            with tempfile.NamedTemporaryFile(dir=keys, delete=False) as file:
                file.write(query)
            try:
                reply = subprocess.run(
                    ["openssl", "ts", "-reply", "-config", "tsa.cnf",
                     "-queryfile", file.name, "-signer", "tsa.pem",
                     "-inkey", "tsa.key", "-chain", "ca.pem"],
                    cwd=keys, capture_output=True, check=True).stdout
            finally:
                os.unlink(file.name)
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *_):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Service)
    print(server.server_port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    serve(sys.argv[1])
