// Serves the web build's folder over HTTP the way a web server would: the right content types,
// gzip for those that ask, nothing outside the folder.
//   node tools/web/serve.js DIR [--host 127.0.0.1] [--port 0]
// Prints "serving http://HOST:PORT/" once it listens (port 0 takes a free one).
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.replay': 'text/plain; charset=utf-8', '.png': 'image/png',
  '.json': 'application/json',
};
// Already compressed, or too small to bother.
const COMPRESS = new Set(['.html', '.js', '.wasm', '.data', '.replay', '.json']);

function serve(root, host, port, extraRoutes = {}) {
  root = path.resolve(root);
  const gzipped = new Map();  // path -> {mtime, body}
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let rel = decodeURIComponent(url.pathname);
    for (const [prefix, dir] of Object.entries(extraRoutes)) {
      if (rel.startsWith(prefix)) return send(res, req, path.resolve(dir), rel.slice(prefix.length));
    }
    if (rel.endsWith('/')) rel += 'index.html';
    send(res, req, root, rel);
  });
  function send(res, req, base, rel) {
    const file = path.resolve(base, '.' + path.posix.normalize('/' + rel));
    if (file !== base && !file.startsWith(base + path.sep)) { res.writeHead(403); return res.end(); }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404, {'Content-Type': 'text/plain'}); return res.end('not found\n'); }
      const ext = path.extname(file);
      const headers = {'Content-Type': TYPES[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
      const wantsGzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      if (wantsGzip && COMPRESS.has(ext)) {
        let hit = gzipped.get(file);
        if (!hit || hit.mtime !== st.mtimeMs) {
          hit = {mtime: st.mtimeMs, body: zlib.gzipSync(fs.readFileSync(file), {level: 9})};
          gzipped.set(file, hit);
        }
        res.writeHead(200, {...headers, 'Content-Encoding': 'gzip', 'Content-Length': hit.body.length, 'Vary': 'Accept-Encoding'});
        return res.end(req.method === 'HEAD' ? undefined : hit.body);
      }
      res.writeHead(200, {...headers, 'Content-Length': st.size});
      if (req.method === 'HEAD') return res.end();
      fs.createReadStream(file).pipe(res);
    });
  }
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
  const dir = args[0];
  if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
    console.error('usage: serve.js DIR [--host HOST] [--port PORT] (DIR holds index.html)');
    process.exit(2);
  }
  const host = opt('--host', '127.0.0.1');
  serve(dir, host, Number(opt('--port', '0'))).then((server) => {
    const shown = host === '0.0.0.0' ? 'this machine\'s address' : host;
    console.log(`serving http://${host}:${server.address().port}/` +
                (host === '0.0.0.0' ? ` (from a phone on this network: http://<${shown}>:${server.address().port}/)` : ''));
  }, (e) => { console.error('cannot serve: ' + e.message); process.exit(2); });
}
