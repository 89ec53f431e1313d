"""A webhook receiver for the tests: takes POSTs on 127.0.0.1, checks each body's signature with
the shared secret, and appends one JSON line per request to a file. Prints its port on the first
line of stdout once it listens."""
import hashlib
import hmac
import json
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer

port, secret, out_path = int(sys.argv[1]), sys.argv[2].encode(), sys.argv[3]


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        expected = "sha256=" + hmac.new(secret, body, hashlib.sha256).hexdigest()
        signed = hmac.compare_digest(self.headers.get("X-Quorvant-Signature", ""), expected)
        with open(out_path, "a", encoding="utf-8") as out:
            out.write(json.dumps({"delivery": self.headers.get("X-Quorvant-Delivery"),
                                  "signed": signed, "body": json.loads(body)}) + "\n")
        self.send_response(204 if signed else 401)
        self.end_headers()

    def log_message(self, *args):
        pass


server = HTTPServer(("127.0.0.1", port), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
