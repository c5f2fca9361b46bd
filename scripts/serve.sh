#!/usr/bin/env bash
# Serves the built page (web/build.sh OUTDIR) on http://127.0.0.1:PORT/, as
# it must be served to draw on every core: cross-origin isolated (COOP and
# COEP headers, which the threads' shared memory needs), each file's
# brotli or gzip copy to a browser that takes it, and the right types.
#   scripts/serve.sh [OUTDIR] [PORT]     (default: build/web 8000)
set -euo pipefail
dir=${1:-build/web}
port=${2:-8000}
[[ -f "$dir/index.html" ]] || { echo "serve.sh: no page in $dir (web/build.sh $dir builds it)" >&2; exit 2; }
exec python3 - "$dir" "$port" <<'PY'
import http.server, os, sys

root, port = sys.argv[1], int(sys.argv[2])
types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
         '.webmanifest': 'application/manifest+json', '.png': 'image/png'}

class Page(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        if not os.path.isfile(path):
            self.send_error(404)
            return None
        accepted = self.headers.get('Accept-Encoding', '')
        body, encoding = path, None
        for suffix, name in (('.br', 'br'), ('.gz', 'gzip')):
            # A copy older than its file (the file rebuilt since) is not it.
            if name in accepted and os.path.isfile(path + suffix) and \
                    os.path.getmtime(path + suffix) >= os.path.getmtime(path):
                body, encoding = path + suffix, name
                break
        handle = open(body, 'rb')
        self.send_response(200)
        self.send_header('Content-Type', types.get(os.path.splitext(path)[1], 'application/octet-stream'))
        self.send_header('Content-Length', str(os.fstat(handle.fileno()).st_size))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        return handle

    def log_message(self, format, *args):
        # Errors only: a request a line would drown the one line that matters.
        pass

    def log_error(self, format, *args):
        sys.stderr.write('serve.sh: ' + (format % args) + '\n')

print(f'serve.sh: http://127.0.0.1:{port}/ (Ctrl-C stops)', file=sys.stderr)
http.server.ThreadingHTTPServer(('127.0.0.1', port), Page).serve_forever()
PY
