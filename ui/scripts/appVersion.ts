import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const CMAKE_LISTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../CMakeLists.txt');

/** The line of the top CMakeLists.txt that holds the application's only version. */
const PROJECT_LINE = /^project\(terrace VERSION (\d+\.\d+\.\d+)[ )]/m;
const VERSION = /^\d+\.\d+\.\d+$/;

/**
 * The version the page shows. The CMake build hands it over in TERRACE_APP_VERSION;
 * a run without that build (Vitest, the dev server) reads the same project() line,
 * so the page never carries a number of its own.
 */
export function appVersion(
  env: Record<string, string | undefined> = process.env,
  readCMakeLists: () => string = () => readFileSync(CMAKE_LISTS, 'utf8'),
): string {
  const given = env.TERRACE_APP_VERSION;
  if (given !== undefined) {
    if (!VERSION.test(given)) throw new Error(`TERRACE_APP_VERSION must be MAJOR.MINOR.PATCH, not "${given}"`);
    return given;
  }
  const found = PROJECT_LINE.exec(readCMakeLists());
  if (!found) throw new Error('CMakeLists.txt has no line `project(terrace VERSION MAJOR.MINOR.PATCH ...)`');
  return found[1];
}
