"""A webhook receiver for the tests and benchmarks: takes POSTs on 127.0.0.1, checks each body's
signature with the shared secret, and appends one JSON line per request to a file, with the moment
it came ("received", seconds since 1970). Prints its port on the first line of stdout once it
listens."""
import hashlib
import hmac
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, HTTPServer

port, secret, out_path = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3]


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        received = time.time()
        expected = "sha256=" + hmac.new(secret, body, hashlib.sha256).hexdigest()
        signed = hmac.compare_digest(self.headers.get("X-Quorvant-Signature", ""), expected)
        with open(out_path, "a", encoding="utf-8") as out:
            out.write(json.dumps({"delivery": self.headers.get("X-Quorvant-Delivery"),
                                  "signed": signed, "body": json.loads(body),
                                  "received": received}) + "\n")
        self.send_response(204 if signed else 401)
        self.end_headers()

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", port), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
