import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { appVersion } from './scripts/appVersion.ts';
import { rajdhaniFonts } from './scripts/fonts.ts';
import { sizeReport } from './scripts/sizeReport.ts';
import { directImports } from './scripts/directImports.ts';

type ModuleInfo = { importedIds: readonly string[] };
type ModuleLookup = (id: string) => ModuleInfo | null;

const nodeModule = (pattern: string) => new RegExp(`[\\\\/]node_modules[\\\\/](${pattern})[\\\\/]`);

// Libraries stay in chunks of their own, apart from the app's code, so that a
// new build of the app does not change them. React and the router serve the
// main window only; the ticker window draws its strip without them. The main
// window's first screen draws its own widgets: the widget library comes with
// the first lazily loaded page, dialog or toast.
const REACT = nodeModule('react|react-dom|scheduler');
const ROUTER = nodeModule('react-router|cookie|set-cookie-parser');
const ICONS = nodeModule('lucide-react');
// Only the AI answer view renders Markdown, so its whole stack waits for that route.
const MARKDOWN = nodeModule(
  'react-markdown|remark-[^\\\\/]+|micromark[^\\\\/]*|mdast-[^\\\\/]+|hast-[^\\\\/]+|hastscript|unist-[^\\\\/]+|unified|vfile[^\\\\/]*|' +
    'property-information|space-separated-tokens|comma-separated-tokens|html-url-attributes|devlop|bail|trough|' +
    'is-plain-obj|extend|zwitch|longest-streak|markdown-table|ccount|escape-string-regexp|decode-named-character-reference|' +
    'character-entities[^\\\\/]*|character-reference-invalid|is-[a-z-]+|trim-lines|@ungap[\\\\/]structured-clone|' +
    'inline-style-parser|style-to-object|style-to-js|estree-util-[^\\\\/]+|web-namespaces|mdurl',
);
const ANY_LIBRARY = nodeModule('[^\\\\/]+');

const MAIN_ENTRY = fileURLToPath(new URL('./src/main.tsx', import.meta.url));
const TICKER_ENTRY = fileURLToPath(new URL('./src/ticker/main.ts', import.meta.url));
// What a toast or notice needs of the widget library: the part every lazy route shares too.
const WIDGET_RUNTIME = fileURLToPath(new URL('./src/theme/widgetRuntime.tsx', import.meta.url));

const reachable = new Map<string, Set<string>>();

/** Whether an entry reaches a module through static imports alone (walked once per entry). */
function staticallyFrom(entry: string, id: string, lookup: ModuleLookup): boolean {
  let seen = reachable.get(entry);
  if (!seen) {
    seen = new Set();
    const stack = [entry];
    while (stack.length) {
      const next = stack.pop()!;
      const info = seen.has(next) ? null : lookup(next);
      if (!info) continue;
      seen.add(next);
      stack.push(...info.importedIds);
    }
    if (!seen.size) throw new Error(`the build has no module ${entry}`);
    reachable.set(entry, seen);
  }
  return seen.has(id);
}

/**
 * The chunk of the app's own code that a first screen loads: one for what the
 * ticker window needs (the main window loads it too), one for the rest of the
 * main window's first screen, so that neither starts with a dozen small
 * requests. Code only later routes use stays in their own chunks.
 */
function appChunk(id: string, lookup: ModuleLookup): string | null {
  if (id === MAIN_ENTRY || id === TICKER_ENTRY || id.startsWith('\0') || !/\.[jt]sx?$/.test(id)) return null;
  if (staticallyFrom(TICKER_ENTRY, id, lookup)) return 'ticker-app';
  return staticallyFrom(MAIN_ENTRY, id, lookup) ? 'main-app' : null;
}

/**
 * The library chunk of a module, or the app chunk of the app's own code. The few
 * libraries the first screen needs (state, class helpers) make one chunk; the widget
 * library's core (provider, theme, toasts) another, fetched with the first lazy page,
 * dialog or toast; the components only later routes use a third.
 */
export function libraryChunk(id: string, lookup: ModuleLookup): string | null {
  if (!ANY_LIBRARY.test(id)) return appChunk(id, lookup);
  if (REACT.test(id)) return 'react-vendor';
  if (ROUTER.test(id)) return 'router-vendor';
  if (ICONS.test(id)) return 'icons-vendor';
  if (staticallyFrom(MAIN_ENTRY, id, lookup)) return 'base-vendor';
  if (MARKDOWN.test(id)) return 'markdown-vendor';
  return staticallyFrom(WIDGET_RUNTIME, id, lookup) ? 'antd-vendor' : 'antd-routes-vendor';
}

export default defineConfig({
  plugins: [directImports(), react(), tailwindcss(), rajdhaniFonts(), sizeReport()],
  define: {
    __APP_VERSION__: JSON.stringify(appVersion()),
  },
  server: { port: 1442, strictPort: true },
  build: {
    // The page runs inside WebKitGTK, a Safari-class engine.
    target: ['safari16'],
    outDir: 'dist',
    emptyOutDir: true,
    // The first screen preloads what it imports statically; the chunks of the
    // other routes are fetched when the router first needs them.
    modulePreload: {
      // WebKitGTK preloads modules natively.
      polyfill: false,
      resolveDependencies: (_file, deps, { hostType }) => (hostType === 'html' ? deps : []),
    },
    rolldownOptions: {
      // The floating ticker window has an entry of its own without the widget library.
      input: { main: 'index.html', ticker: 'ticker.html' },
      output: {
        codeSplitting: {
          includeDependenciesRecursively: false,
          groups: [{ name: (id, ctx) => libraryChunk(id, (m) => ctx.getModuleInfo(m)) }],
        },
      },
    },
  },
});
