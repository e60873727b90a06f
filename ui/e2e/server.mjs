import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ttf': 'application/font-sfnt',
};

/**
 * Serves a built page the way the desktop shell does: an exact path, else the
 * path with ".html", else with "/index.html", else "index.html" itself, so
 * every route path answers with the page.
 */
export async function startStaticServer(root) {
  const tryRead = async (rel) => {
    const full = path.join(root, rel);
    if (!full.startsWith(root)) return null;
    try {
      return { bytes: await readFile(full), ext: path.extname(full) };
    } catch {
      return null;
    }
  };
  const server = createServer(async (req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const found =
      (await tryRead(urlPath)) ??
      (await tryRead(`${urlPath}.html`)) ??
      (await tryRead(`${urlPath}/index.html`)) ??
      (await tryRead('index.html'));
    res.writeHead(200, { 'Content-Type': TYPES[found.ext] ?? 'application/octet-stream' });
    res.end(found.bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}
