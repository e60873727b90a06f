import { describe, expect, it } from 'vitest';
import { defaultExports, rewriteImports } from './directImports';
import { packageOf, summarise, type BuiltFile } from './sizeReport';
import { appVersion } from './appVersion';

describe('direct imports', () => {
  const paths = defaultExports(
    "export { default as Button } from './button';\nexport { default as ConfigProvider, default as Provider } from './config-provider';",
    (rel) => `antd/es/${rel}`,
  );

  it.each([
    ['one name', "import { Button } from 'antd';", "import Button from 'antd/es/button';"],
    [
      'names, an alias and a type',
      "import { Button, ConfigProvider as CP, type ThemeConfig } from 'antd';",
      "import Button from 'antd/es/button';\nimport CP from 'antd/es/config-provider';\nimport { type ThemeConfig } from 'antd';",
    ],
    ['a name the index does not list', "import { Flex } from 'antd';", "import { Flex } from 'antd';"],
    ['a type-only import', "import type { ThemeConfig } from 'antd';", "import type { ThemeConfig } from 'antd';"],
    ['another library', "import { Button } from 'antd-mobile';", "import { Button } from 'antd-mobile';"],
  ])('%s', (_label, code, expected) => {
    expect(rewriteImports(code, 'antd', paths)).toBe(expected);
  });
});

describe('size report', () => {
  const file = (fileName: string, brotli: number, needs: string[] = [], entry?: string): BuiltFile => ({ fileName, brotli, needs, entry });
  const files = [
    file('main.js', 10_000, ['react.js', 'widgets.js', 'main.css'], 'main'),
    file('ticker.js', 1_000, ['react.js', 'ticker.css'], 'ticker'),
    file('react.js', 50_000),
    file('widgets.js', 100_000, ['react.js']),
    file('main.css', 5_000),
    file('ticker.css', 2_000),
    file('lazy-page.js', 30_000, ['widgets.js']),
  ];

  it('counts what each entry loads before it renders, and the whole page', () => {
    const s = summarise(files, { firstRoute: 165_000, ticker: 53_000, total: 198_000 });
    expect([s.firstRoute, s.ticker, s.total]).toEqual([165_000, 53_000, 198_000]);
    expect(s.failures).toEqual([]);
  });

  it('names every budget that is exceeded', () => {
    const s = summarise(files, { firstRoute: 164_999, ticker: 53_000, total: 197_999 });
    expect(s.failures).toEqual([
      'the first route is 165000 bytes brotli, over its budget of 164999',
      'all JS and CSS is 198000 bytes brotli, over its budget of 197999',
    ]);
  });

  it('fails when a file the first route loads holds the widget library, not when a later one does', () => {
    const tagged = files.map((f) =>
      f.fileName === 'widgets.js' ? { ...f, packages: ['antd', 'rc-motion', 'antd', 'zustand'] } : f.fileName === 'lazy-page.js' ? { ...f, packages: ['@rc-component/trigger'] } : f,
    );
    expect(summarise(tagged, { firstRoute: 1e6, ticker: 1e6, total: 1e6 }).failures).toEqual([
      'the first route loads the widget library: antd, rc-motion in widgets.js',
    ]);
    const later = tagged.map((f) => (f.fileName === 'main.js' ? { ...f, needs: ['react.js', 'main.css'] } : f));
    expect(summarise(later, { firstRoute: 1e6, ticker: 1e6, total: 1e6 }).failures).toEqual([]);
  });

  it.each([
    ['/app/node_modules/antd/es/button/index.js', 'antd'],
    ['/app/node_modules/@ant-design/cssinjs/es/index.js', '@ant-design/cssinjs'],
    ['C:\\app\\node_modules\\@rc-component\\trigger\\lib\\index.js', '@rc-component/trigger'],
    ['/app/node_modules/.pnpm/x/node_modules/rc-motion/es/index.js', 'rc-motion'],
    ['/app/src/widgets/Button.tsx', undefined],
  ])('the package of %s is %s', (id, pkg) => {
    expect(packageOf(id)).toBe(pkg);
  });
});

describe('app version', () => {
  const cmake = 'cmake_minimum_required(VERSION 3.25)\n# project(terrace VERSION 9.9.9)\nproject(terrace VERSION 1.4.2 LANGUAGES CXX)\n';

  it.each([
    ['the version the build hands over', { TERRACE_APP_VERSION: '2.0.1' }, cmake, '2.0.1'],
    ['without one, the project() line of CMakeLists.txt', {}, cmake, '1.4.2'],
    ['a project() line that ends after the version', {}, 'project(terrace VERSION 0.3.0)\n', '0.3.0'],
  ])('%s', (_label, env, text, expected) => {
    expect(appVersion(env, () => text)).toBe(expected);
  });

  it.each([
    ['a handed-over version that is not MAJOR.MINOR.PATCH', { TERRACE_APP_VERSION: '1.2' }, cmake, /TERRACE_APP_VERSION/],
    ['an empty handed-over version', { TERRACE_APP_VERSION: '' }, cmake, /TERRACE_APP_VERSION/],
    ['a project() line without a version', {}, 'project(terrace LANGUAGES CXX)\n', /no line/],
    ['a version of four numbers', {}, 'project(terrace VERSION 1.2.3.4 LANGUAGES CXX)\n', /no line/],
  ])('refuses %s', (_label, env, text, error) => {
    expect(() => appVersion(env, () => text)).toThrow(error);
  });

  it('reads this repository’s CMakeLists.txt', () => {
    expect(appVersion({})).toMatch(/^\d+\.\d+\.\d+$/);
  });
});
