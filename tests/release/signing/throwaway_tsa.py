#!/usr/bin/env python3
"""A time-stamping service for the tests of a signed release, signing with
the throwaway time-stamping certificate in KEYS (make_throwaway_keys.sh),
in both the forms that a public one answers at one address: an RFC 3161
request with openssl's reply, and an Authenticode one (a base64 request
for the signature's encrypted digest, the form that Windows XP reads) with
that digest signed as PKCS#7 data. Prints the port it listens on, on
127.0.0.1, then serves until it is stopped.

  throwaway_tsa.py KEYS
"""
import base64
import http.server
import os
import re
import subprocess
import sys
import tempfile


def openssl(keys, *args, query):
    with tempfile.NamedTemporaryFile(dir=keys, delete=False) as file:
        file.write(query)
    try:
        return subprocess.run(["openssl", *args, file.name], cwd=keys,
                              capture_output=True, check=True).stdout
    finally:
        os.unlink(file.name)


def rfc3161_reply(keys, query):
    return openssl(keys, "ts", "-reply", "-config", "tsa.cnf", "-signer",
                   "tsa.pem", "-inkey", "tsa.key", "-chain", "ca.pem",
                   "-queryfile", query=query)


# The request's content, the signature's encrypted digest, is its last
# octet string.
def authenticode_reply(keys, query):
    parsed = openssl(keys, "asn1parse", "-inform", "DER", "-in",
                     query=base64.b64decode(query)).decode()
    digest = bytes.fromhex(re.findall(r"OCTET STRING +\[HEX DUMP\]:([0-9A-F]+)", parsed)[-1])
    signed = openssl(keys, "cms", "-sign", "-binary", "-nodetach", "-nosmimecap",
                     "-md", "sha1", "-outform", "DER", "-signer", "tsa.pem",
                     "-inkey", "tsa.key", "-certfile", "ca.pem", "-in", query=digest)
    return base64.b64encode(signed)


def serve(keys):
    class Service(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers["Content-Length"]))
            if self.headers["Content-Type"] == "application/timestamp-query":
                reply, kind = rfc3161_reply(keys, query), "application/timestamp-reply"
            else:
                reply, kind = authenticode_reply(keys, query), "application/octet-stream"
            self.send_response(200)
            self.send_header("Content-Type", kind)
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
