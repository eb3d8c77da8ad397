#!/usr/bin/env python3
"""A loopback HTTP server for the update check tests.

Each request is answered as the plan file says at that moment, so a test can
change the answer between checks. Listens on the port given after the plan
file, or on any free port. The plan is JSON:
  {"status": 200, "body_hex": "...", "content_length": null, "delay": 0,
   "close_early": false}
content_length overrides the announced length; close_early drops the
connection after sending the headers and the body bytes given. Prints the
port it listens on, then serves until stdin closes or it is killed.
"""
import http.server
import json
import socketserver
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        with open(self.server.plan_path, encoding="utf-8") as f:
            plan = json.load(f)
        with open(self.server.plan_path + ".log", "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        time.sleep(plan.get("delay", 0))
        body = bytes.fromhex(plan.get("body_hex", ""))
        length = plan.get("content_length")
        self.send_response(plan.get("status", 200))
        self.send_header("Content-Type", "text/plain")
        if plan.get("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        if plan.get("chunked"):
            step = 64 * 1024
            for i in range(0, len(body), step):
                part = body[i:i + step]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(body)
        self.wfile.flush()
        if plan.get("close_early"):
            self.close_connection = True

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    plan_path = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    server = Server(("127.0.0.1", port), Handler)
    server.plan_path = plan_path
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    # Ends with the test that started it.
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
