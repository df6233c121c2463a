#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 with Python's http.server, on a free port that it prints first.

Addresses under /slow/ serve the same files 1 KiB every 0.1 s, so a test can catch a download
while it runs.
"""
import functools
import http.server
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def translate_path(self, path):
        self.slow = path.startswith("/slow/")
        if self.slow:
            path = path[len("/slow"):]
        return super().translate_path(path)

    def copyfile(self, source, outputfile):
        if not self.slow:
            return super().copyfile(source, outputfile)
        while True:
            chunk = source.read(1024)
            if not chunk:
                return
            outputfile.write(chunk)
            outputfile.flush()
            time.sleep(0.1)


def main():
    handler = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
