import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './harness.mjs';
import { BRACKET, STANDINGS, TABLE_TEAMS } from './tablesFixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

/** A small flag image (4 x 3, solid green) standing in for Mexico's. */
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAIAAAA7ljmRAAAAD0lEQVR4nGNgyHBHIJwcAJzJCDWmPJzdAAAAAElFTkSuQmCC', 'base64');
const SERVED = '/w40/mx.png';

/** The flag host refuses every connection except the one for Mexico's flag. */
function flagHost() {
  const host = { refused: 0 };
  host.route = (route) => {
    if (new URL(route.request().url()).pathname === SERVED) {
      return route.fulfill({ status: 200, contentType: 'image/png', body: PNG });
    }
    host.refused += 1;
    return route.abort('connectionrefused');
  };
  return host;
}

const SLOT = ':is(img, [data-flag-placeholder])';

const PAGES = [
  ['score cards', '/scores', '[title="查看 AI 分析"]', 2, { width: 28, height: 20 }],
  ['schedule rows', '/schedule', 'tr:has([data-testid="schedule-score"])', 2, { width: 24, height: 16 }],
  ['bracket boxes', '/bracket', '[data-match]', 2, { width: 20, height: 14 }],
  ['group tables', '/standings', 'tr[data-team]', 1, { width: 24, height: 16 }],
];

/** Whether anything of the element is on screen: its box (and ring) with it differs from without it. */
async function painted(page, slot) {
  const box = await slot.boundingBox();
  const clip = { x: box.x - 1, y: box.y - 1, width: box.width + 2, height: box.height + 2 };
  const shown = await page.screenshot({ clip, animations: 'disabled' });
  await slot.evaluate((e) => (e.style.visibility = 'hidden'));
  const hidden = await page.screenshot({ clip, animations: 'disabled' });
  await slot.evaluate((e) => (e.style.visibility = ''));
  return !shown.equals(hidden);
}

describe('flags when the flag host cannot be reached', () => {
  for (const [label, path, container, perContainer, size] of PAGES) {
    it(`${label} show the empty box of the flag's size, never a broken image; a flag that loads is shown`, async () => {
      const host = flagHost();
      const { page, context, errors } = await suite.open({
        path,
        flags: host.route,
        answers: { get_standings: STANDINGS, get_bracket: BRACKET, get_teams: TABLE_TEAMS, get_favorites: [] },
      });
      await page.locator(container).first().waitFor();
      // Every flag on screen has come to rest: loaded and shown, or failed.
      await page.waitForFunction(
        ([c, s]) => {
          const content = document.querySelector('[data-testid="content"]').getBoundingClientRect();
          return [...document.querySelectorAll(`${c} ${s}`)].every((e) => {
            const r = e.getBoundingClientRect();
            const onScreen = r.top >= content.top && r.bottom <= content.bottom;
            if (!onScreen || e.tagName !== 'IMG') return true;
            return e.complete && (e.naturalWidth === 0 || getComputedStyle(e).opacity === '1');
          });
        },
        [container, SLOT],
        { timeout: 10_000 },
      );
      assert.ok(host.refused > 0, 'no flag was asked of the host');

      const counts = await page.$$eval(container, (els, s) => els.map((e) => e.querySelectorAll(s).length), SLOT);
      assert.ok(counts.length > 0);
      assert.deepEqual(counts, counts.map(() => perContainer), 'a flag slot is missing');
      const sizes = await page.$$eval(`${container} ${SLOT}`, (els) =>
        els.map((e) => ({ width: e.getBoundingClientRect().width, height: e.getBoundingClientRect().height })),
      );
      assert.deepEqual(sizes, sizes.map(() => size));

      const content = await page.getByTestId('content').boundingBox();
      const wrong = [];
      let servedShown = 0;
      let checked = 0;
      for (const slot of await page.locator(`${container} ${SLOT}`).all()) {
        const box = await slot.boundingBox();
        if (box.y < content.y || box.y + box.height > content.y + content.height) continue;
        checked += 1;
        const what = await slot.evaluate((e) => ({
          served: e.tagName === 'IMG' && new URL(e.src).pathname === '/w40/mx.png' && e.naturalWidth > 0,
          describe: e.tagName === 'IMG' ? `img ${new URL(e.src).pathname}` : 'box',
          name: e.parentElement.textContent.trim(),
        }));
        const shown = await painted(page, slot);
        if (what.served && shown) servedShown += 1;
        else if (shown) wrong.push(`${what.describe} beside "${what.name}" is painted`);
      }
      assert.ok(checked >= 2, `only ${checked} flags on screen`);
      assert.deepEqual(wrong, []);
      assert.ok(servedShown > 0, "Mexico's flag, which loaded, is not shown");
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
