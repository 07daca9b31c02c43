#!/usr/bin/env python3
"""A small HTTPS server for the update-check tests: answers every GET with one fixed reply.

It binds 127.0.0.1 on a free port, writes the port to --port-file, appends one line per request
("<path> <user agent>") to --log-file and exits by itself after --lifetime seconds.
Modes: length (Content-Length), chunked, close (no length, body ends at close), stall (no answer).
"""
import argparse
import http.server
import os
import ssl
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log-file", required=True)
    parser.add_argument("--body-file", required=True)
    parser.add_argument("--mode", default="length", choices=["length", "chunked", "close", "stall"])
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()

    with open(args.body_file, "rb") as f:
        body = f.read()

    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, format, *args):
            pass

        def do_GET(self):
            with log_lock, open(args.log_file, "a") as log:
                log.write("%s %s\n" % (self.path, self.headers.get("User-Agent", "")))

            if args.mode == "stall":
                time.sleep(args.lifetime)
                return

            self.send_response(args.status)
            self.send_header("Content-Type", "text/plain")

            if args.mode == "length":
                self.send_header("Content-Length", str(len(body)))
            elif args.mode == "chunked":
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Connection", "close")
                self.close_connection = True

            self.end_headers()

            if args.mode == "chunked":
                for start in range(0, len(body), 1000):
                    chunk = body[start:start + 1000]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.write(b"0\r\n\r\n")
            else:
                self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)

    # Never outlives its test, even when nobody kills it.
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()

    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(args.port_file + ".tmp", args.port_file)

    server.serve_forever()


if __name__ == "__main__":
    main()
