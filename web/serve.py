#!/usr/bin/env python3
"""Serves the browser version's folder on 127.0.0.1 and prints the address.

A file with a gzipped copy beside it (NAME.gz, made by the build) goes out as that copy to a
browser that takes gzip. Every file carries an ETag made of its modification time to the
nanosecond and its size, which a browser asks with before the Last-Modified date: that date
has whole seconds only, and a build put in place within the same second as the one before
would otherwise be answered "unchanged" (the browser keeping the older service worker). A
browser that drops a connection mid-file (a reload, a closed tab) is no error worth a line.
"""
import email.utils
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    # A browser asks with an ETag only of a server that speaks HTTP/1.1.
    protocol_version = "HTTP/1.1"
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".play": "text/plain; charset=utf-8", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    etag = None  # of the file this response sends

    def end_headers(self):
        # Every file is asked for again (a 304 when it is unchanged): a new build is seen at
        # once, and the service worker holds the copies for offline use.
        self.send_header("Cache-Control", "no-cache")
        if self.etag:
            self.send_header("ETag", self.etag)
            self.etag = None  # the connection's next answer may be of another file
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        gz = path + ".gz"
        zipped = (os.path.isfile(path) and os.path.isfile(gz)
                  and "gzip" in self.headers.get("Accept-Encoding", "")
                  and os.stat(gz).st_mtime >= os.stat(path).st_mtime)
        sent = gz if zipped else path
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            sent = os.path.join(path, "index.html")
        self.etag = None
        if os.path.isfile(sent):
            st = os.stat(sent)
            self.etag = '"%x-%x%s"' % (st.st_mtime_ns, st.st_size, "-gz" if zipped else "")
            asked = self.headers.get("If-None-Match")
            # With an ETag asked, the date is not looked at (the library's handler does the
            # same), so a file changed within the same second is sent anew.
            if asked is not None and (asked.strip() == "*" or
                                      self.etag in (t.strip() for t in asked.split(","))):
                self.send_response(304)
                if zipped:
                    self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return None
        if zipped:
            return self.send_gzipped(path, gz)
        return super().send_head()

    def send_gzipped(self, path, gz):
        f = open(gz, "rb")
        try:
            st = os.fstat(f.fileno())
            since = self.headers.get("If-Modified-Since")
            if since and "If-None-Match" not in self.headers:
                try:
                    when = email.utils.parsedate_to_datetime(since)
                except (TypeError, ValueError, IndexError, OverflowError):
                    when = None
                if when is not None and int(st.st_mtime) <= when.timestamp():
                    self.send_response(304)
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    f.close()
                    return None
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", self.date_time_string(int(st.st_mtime)))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def log_message(self, fmt, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], ConnectionError):
            return
        super().handle_error(request, client_address)


def main() -> None:
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    handler = functools.partial(Handler, directory=folder)
    server = Server(("127.0.0.1", port), handler)
    print(f"Pinyin Pets is served at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
