import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Plugin } from 'vite';

const require = createRequire(import.meta.url);

/** Export name -> module path, read from a library's index ("export { default as Button } from './button'"). */
export function defaultExports(barrel: string, toSpecifier: (relative: string) => string): Map<string, string> {
  const paths = new Map<string, string>();
  for (const m of barrel.matchAll(/export\s*\{([^}]*)\}\s*from\s*'\.\/([^']+)'/g)) {
    for (const name of m[1].matchAll(/default as (\w+)/g)) paths.set(name[1], toSpecifier(m[2]));
  }
  return paths;
}

/**
 * Rewrites `import { Button, type InputRef } from 'antd'` into one default
 * import per module. Through a library's index every part looks reachable from
 * every importer, which would put all of them into the first screen's chunk;
 * direct imports let each route's parts follow that route. Names the index
 * does not list as a default export stay on the index import.
 */
export function rewriteImports(code: string, library: string, paths: Map<string, string>): string {
  const pattern = new RegExp(`import\\s*\\{([^}]*)\\}\\s*from\\s*['"]${library}['"];?`, 'g');
  return code.replace(pattern, (whole, list: string) => {
    const direct: string[] = [];
    const rest: string[] = [];
    for (const raw of list.split(',').map((s) => s.trim()).filter(Boolean)) {
      const m = raw.match(/^(\w+)(?:\s+as\s+(\w+))?$/);
      const path = m && paths.get(m[1]);
      if (m && path) direct.push(`import ${m[2] ?? m[1]} from '${path}';`);
      else rest.push(raw);
    }
    if (!direct.length) return whole;
    return [...direct, ...(rest.length ? [`import { ${rest.join(', ')} } from '${library}';`] : [])].join('\n');
  });
}

const LIBRARIES: { name: string; index: string; toSpecifier: (relative: string) => string }[] = [
  { name: 'antd', index: 'antd/es/index.js', toSpecifier: (rel) => `antd/es/${rel}` },
  {
    name: 'lucide-react',
    index: 'lucide-react/dist/esm/lucide-react.mjs',
    toSpecifier: (rel) => `lucide-react/${rel.replace(/\.mjs$/, '')}`,
  },
];

/** Imports the widget library's components and the icons one module each, in the page's own code. */
export function directImports(): Plugin {
  const tables = LIBRARIES.map((lib) => ({
    name: lib.name,
    paths: defaultExports(readFileSync(require.resolve(lib.index), 'utf8'), lib.toSpecifier),
  }));
  return {
    name: 'terrace-direct-imports',
    enforce: 'pre',
    apply: 'build',
    transform(code, id) {
      if (id.includes('/node_modules/') || !/\.[jt]sx?$/.test(id)) return null;
      let out = code;
      for (const { name, paths } of tables) if (out.includes(name)) out = rewriteImports(out, name, paths);
      return out === code ? null : { code: out, map: null };
    },
  };
}
