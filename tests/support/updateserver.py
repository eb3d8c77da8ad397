#!/usr/bin/env python3
"""A loopback HTTP server for the update check tests.

Each request is answered as the plan file says at that moment, so a test can
change the answer between checks. Listens on the port given after the plan
file, or on any free port. The plan is JSON:
  {"status": 200, "body_hex": "...", "content_type": "text/plain",
   "content_length": null, "content_lengths": null, "location": null,
   "delay": 0, "close_early": false, "chunked": false, "endless": false,
   "trickle": false, "redirect_to": null, "gzip_inflating_to": null}
content_length overrides the announced length; content_lengths announces
each of several lengths in a header of its own; location adds that header
(a 302 to its own path is a redirect loop); close_early drops the
connection after sending the headers and the body bytes given. endless
sends a chunked body of the given bytes over and over as fast as the
connection takes it, trickle one byte of it every 100 ms, both until the
client goes away. redirect_to sends every other path there with a 302
first. gzip_inflating_to sends the body followed by that many '#' bytes,
gzip-compressed with Content-Encoding: gzip (a few kilobytes that inflate
to megabytes). A 204 or 304 has no body and announces none. Prints the
port it listens on, then serves until stdin closes or it is killed.
"""
import gzip
import http.server
import io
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
        if plan.get("redirect_to") and self.path != plan["redirect_to"]:
            self.send_response(302)
            self.send_header("Location", plan["redirect_to"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = bytes.fromhex(plan.get("body_hex", ""))
        inflating_to = plan.get("gzip_inflating_to")
        if inflating_to:
            packed = io.BytesIO()
            with gzip.GzipFile(fileobj=packed, mode="wb", compresslevel=9) as out:
                out.write(body)
                block = b"#" * (1 << 20)
                for _ in range(inflating_to >> 20):
                    out.write(block)
            body = packed.getvalue()
        status = plan.get("status", 200)
        endless = plan.get("endless") or plan.get("trickle")
        chunked = plan.get("chunked") or endless
        self.send_response(status)
        self.send_header("Content-Type", plan.get("content_type", "text/plain"))
        if inflating_to:
            self.send_header("Content-Encoding", "gzip")
        if plan.get("location"):
            self.send_header("Location", plan["location"])
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif plan.get("content_lengths"):
            for length in plan["content_lengths"]:
                self.send_header("Content-Length", str(length))
        elif status not in (204, 304):
            length = plan.get("content_length")
            self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        try:
            if plan.get("trickle"):
                while True:
                    self.wfile.write(b"1\r\n%s\r\n" % body[:1])
                    self.wfile.flush()
                    time.sleep(0.1)
            elif endless:
                chunk = b"%x\r\n%s\r\n" % (len(body), body)
                while True:
                    self.wfile.write(chunk)
            elif chunked:
                step = 64 * 1024
                for i in range(0, len(body), step):
                    part = body[i:i + step]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                self.wfile.write(b"0\r\n\r\n")
            elif status not in (204, 304):
                self.wfile.write(body)
            self.wfile.flush()
        except OSError:
            # The client went away: the end of every endless answer.
            self.close_connection = True
            return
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
