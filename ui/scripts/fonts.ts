import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import type { Plugin } from 'vite';
import subsetFont from 'subset-font';

const require = createRequire(import.meta.url);

// Rajdhani only sets scores, clocks, countdowns and Latin headings; Chinese text
// falls through to Noto Sans SC. Keeping the printable ASCII range plus the few
// typographic marks the page uses cuts each face from ~115 KB to ~10 KB compressed.
const GLYPHS =
  Array.from({ length: 0x7f - 0x20 }, (_, i) => String.fromCharCode(0x20 + i)).join('') +
  '\u00a0\u00b7\u00b0\u00d7\u2013\u2014\u2026';

const FACES: Record<string, string> = {
  'rajdhani-500.ttf': '@expo-google-fonts/rajdhani/500Medium/Rajdhani_500Medium.ttf',
  'rajdhani-600.ttf': '@expo-google-fonts/rajdhani/600SemiBold/Rajdhani_600SemiBold.ttf',
  'rajdhani-700.ttf': '@expo-google-fonts/rajdhani/700Bold/Rajdhani_700Bold.ttf',
};

/**
 * Writes the typeface from its npm package into `public/fonts/` before the
 * build starts, so the page ships it as `/fonts/rajdhani-*.ttf` and never
 * fetches a font at run time. The generated files are not committed.
 */
export function rajdhaniFonts(): Plugin {
  return {
    name: 'terrace-rajdhani-fonts',
    async configResolved(config) {
      const outDir = path.join(config.publicDir, 'fonts');
      await mkdir(outDir, { recursive: true });
      await Promise.all(
        Object.entries(FACES).map(async ([name, source]) => {
          const full = await readFile(require.resolve(source));
          await writeFile(path.join(outDir, name), await subsetFont(full, GLYPHS, { targetFormat: 'truetype' }));
        }),
      );
    },
  };
}
