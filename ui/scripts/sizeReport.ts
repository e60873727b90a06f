import { brotliCompressSync, constants } from 'node:zlib';
import type { Plugin } from 'vite';

/**
 * Brotli budgets in bytes (1 KB = 1000 bytes, as the sizes are printed).
 * The first route runs none of the widget library. The ticker draws its strip
 * without React or the widget library; its budget leaves room for the bar and
 * its stylesheet, not for a UI library. The whole page is bounded by the widget
 * library's components of all routes (about 240 KB), so its budget guards
 * against growth.
 */
export const BUDGETS = {
  firstRoute: 120_000,
  ticker: 60_000,
  total: 440_000,
};

/** One JS or CSS file of the build, with what it loads at once. */
export interface BuiltFile {
  fileName: string;
  brotli: number;
  /** Files this one needs before it runs: static imports and its stylesheets. */
  needs: string[];
  /** The HTML entry it starts ("main" or "ticker"), if it is an entry chunk. */
  entry?: string;
  /** The npm packages its code comes from. */
  packages?: string[];
}

// The widget library and the packages under it: the main window's first screen draws its own widgets.
const WIDGET_LIBRARY = /^(antd|@ant-design\/.+|rc-.+|@rc-component\/.+)$/;

/** The npm package of a module id ("@scope/name" or "name", the innermost one), or none for the app's own code. */
export function packageOf(id: string): string | undefined {
  return id.match(/^.*[\\/]node_modules[\\/]((?:@[^\\/]+[\\/])?[^\\/]+)[\\/]/)?.[1].replace('\\', '/');
}

export interface SizeSummary {
  files: BuiltFile[];
  firstRoute: number;
  ticker: number;
  total: number;
  failures: string[];
}

export const brotliSize = (code: string | Uint8Array) =>
  brotliCompressSync(code, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

/** The files an entry loads before its first render: itself and its static imports, transitively. */
export function initialFiles(files: BuiltFile[], entry: string): BuiltFile[] {
  const byName = new Map(files.map((f) => [f.fileName, f]));
  const seen = new Set<string>();
  const visit = (name: string) => {
    if (seen.has(name) || !byName.has(name)) return;
    seen.add(name);
    byName.get(name)!.needs.forEach(visit);
  };
  files.filter((f) => f.entry === entry).forEach((f) => visit(f.fileName));
  return [...seen].map((name) => byName.get(name)!);
}

const sum = (files: BuiltFile[]) => files.reduce((n, f) => n + f.brotli, 0);

export function summarise(files: BuiltFile[], budgets = BUDGETS): SizeSummary {
  const firstRoute = sum(initialFiles(files, 'main'));
  const ticker = sum(initialFiles(files, 'ticker'));
  const total = sum(files);
  const failures: string[] = [];
  const check = (label: string, size: number, budget: number) => {
    if (size > budget) failures.push(`${label} is ${size} bytes brotli, over its budget of ${budget}`);
  };
  check('the first route', firstRoute, budgets.firstRoute);
  check('the ticker entry', ticker, budgets.ticker);
  check('all JS and CSS', total, budgets.total);
  for (const f of initialFiles(files, 'main')) {
    const widgets = [...new Set(f.packages ?? [])].filter((p) => WIDGET_LIBRARY.test(p));
    if (widgets.length) failures.push(`the first route loads the widget library: ${widgets.join(', ')} in ${f.fileName}`);
  }
  return { files, firstRoute, ticker, total, failures };
}

const kb = (bytes: number) => `${(bytes / 1000).toFixed(1)} KB`;

export function formatSummary(s: SizeSummary): string {
  const first = new Set(initialFiles(s.files, 'main').map((f) => f.fileName));
  const ticker = new Set(initialFiles(s.files, 'ticker').map((f) => f.fileName));
  const rows = [...s.files]
    .sort((a, b) => b.brotli - a.brotli)
    .map((f) => {
      const marks = [first.has(f.fileName) ? 'first route' : '', ticker.has(f.fileName) ? 'ticker' : '']
        .filter(Boolean)
        .join(', ');
      return `  ${kb(f.brotli).padStart(9)}  ${f.fileName}${marks ? `  (${marks})` : ''}`;
    });
  return [
    'Page size, brotli:',
    ...rows,
    `  first route ${kb(s.firstRoute)} (budget ${kb(BUDGETS.firstRoute)})`,
    `  ticker entry ${kb(s.ticker)} (budget ${kb(BUDGETS.ticker)})`,
    `  all JS+CSS ${kb(s.total)} (budget ${kb(BUDGETS.total)})`,
  ].join('\n');
}

interface OutputChunkLike {
  type: 'chunk';
  fileName: string;
  code: string;
  imports: string[];
  isEntry: boolean;
  facadeModuleId: string | null;
  moduleIds: string[];
  viteMetadata?: { importedCss: Set<string> };
}
interface OutputAssetLike {
  type: 'asset';
  fileName: string;
  source: string | Uint8Array;
}

/**
 * Prints the brotli size of every chunk, of what the first route and the
 * ticker window load before they render, and of the whole page; fails the
 * build when one of them is over its budget.
 */
export function sizeReport(): Plugin {
  return {
    name: 'terrace-size-report',
    apply: 'build',
    generateBundle(_options, bundle) {
      const files: BuiltFile[] = [];
      for (const item of Object.values(bundle) as (OutputChunkLike | OutputAssetLike)[]) {
        if (item.type === 'chunk') {
          const entry = item.isEntry ? item.facadeModuleId?.match(/(\w+)\.html$/)?.[1] : undefined;
          files.push({
            fileName: item.fileName,
            brotli: brotliSize(item.code),
            needs: [...item.imports, ...(item.viteMetadata?.importedCss ?? [])],
            entry: entry === 'index' ? 'main' : entry,
            packages: item.moduleIds.map(packageOf).filter((p) => p !== undefined),
          });
        } else if (item.fileName.endsWith('.css')) {
          files.push({ fileName: item.fileName, brotli: brotliSize(item.source), needs: [] });
        }
      }
      const summary = summarise(files);
      this.info(`\n${formatSummary(summary)}`);
      if (summary.failures.length) this.error(`Page size budget exceeded: ${summary.failures.join('; ')}`);
    },
  };
}
