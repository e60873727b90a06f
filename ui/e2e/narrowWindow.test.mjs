import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './harness.mjs';
import { MATCHES } from './fixtures.mjs';
import { FULL_BRACKET, TABLE_TEAMS } from './tablesFixtures.mjs';
import { predictAnswers } from './predictFixtures.mjs';

// The smallest window the layout is laid out for: four match cards a row, the predictions page in three columns.
const VIEWPORT = { width: 1024, height: 700 };
const MEASURE = readFileSync(new URL('./narrowLayout.js', import.meta.url), 'utf8');
const measure = (page, what) => page.evaluate(`(() => { ${MEASURE}; return narrowLayout.${what}(); })()`);

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const open = (path, answers) => suite.open({ path, answers, viewport: VIEWPORT });
// Half a pixel for sub-pixel rounding of the boxes.
const inside = (inner, outer) =>
  inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 && inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
const disjoint = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
const middle = (b) => (b.top + b.bottom) / 2;

const LONG_VENUE = 'Estadio Olímpico Universitario, Ciudad de México';
const placedFar = (m) => ({ ...m, venue: LONG_VENUE });
const OVERVIEW = { live: [], today: MATCHES.slice(0, 3).map(placedFar), nextMatch: placedFar(MATCHES[4]) };

describe('a 1024 x 700 window', () => {
  it('keeps the icon of every button on its text\'s line and inside the button', async () => {
    const { page, context, errors } = await open('/overview', { get_overview: OVERVIEW });
    await page.getByTestId('today-section').getByTitle('查看 AI 分析').first().waitFor();
    const buttons = await measure(page, 'iconButtons');
    // The overview's link to the schedule, its refresh indicator and the two full-width buttons at least.
    assert.ok(buttons.some((b) => b.label === '查看全部赛程'), JSON.stringify(buttons.map((b) => b.label)));
    assert.ok(buttons.length >= 3, JSON.stringify(buttons.map((b) => b.label)));
    for (const b of buttons) {
      assert.ok(inside(b.text, b.button), `text of "${b.label}" leaves its button: ${JSON.stringify(b)}`);
      for (const icon of b.icons) {
        assert.ok(inside(icon, b.button), `icon of "${b.label}" leaves its button: ${JSON.stringify(b)}`);
        assert.ok(Math.abs(middle(icon) - middle(b.text)) <= 2, `icon of "${b.label}" is off its text's line: ${JSON.stringify(b)}`);
        assert.ok(disjoint(icon, b.text), `icon of "${b.label}" covers its text: ${JSON.stringify(b)}`);
      }
    }
    const schedule = buttons.find((b) => b.label === '查看全部赛程');
    assert.ok(schedule.icons[0].left >= schedule.text.right, 'the arrow follows the text');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('gives every place line that is cut short its whole text, venue included, as hover title', async () => {
    const { page, context } = await open('/overview', { get_overview: OVERVIEW });
    await page.getByTestId('today-section').getByTitle('查看 AI 分析').first().waitFor();
    const places = await measure(page, 'places');
    // The three of today and the featured next match.
    assert.equal(places.length, 4);
    assert.ok(places.some((p) => p.cut), `the long venue fits everywhere, so nothing is shown cut: ${JSON.stringify(places)}`);
    for (const p of places) {
      assert.ok(p.ellipsis, JSON.stringify(p));
      assert.equal(p.title, p.text);
      assert.ok(p.title.endsWith(LONG_VENUE), JSON.stringify(p));
    }
    await context.close();
  });

  it('reaches every knockout round: the rounds scroll sideways in a box whose scroll bar stays in the window', async () => {
    const { page, context, errors } = await open('/bracket', { get_bracket: FULL_BRACKET, get_teams: TABLE_TEAMS });
    await page.locator('[data-match="104"]').waitFor();
    const start = await measure(page, 'bracket');
    assert.deepEqual(start.rounds.map((r) => r.stage), FULL_BRACKET.map((r) => r.stage));
    assert.ok(start.scrollWidth > start.clientWidth, JSON.stringify(start));
    // The box, with its scroll bars, ends inside the window; the content area has nothing below it.
    assert.ok(start.box.bottom <= VIEWPORT.height, JSON.stringify(start.box));
    assert.equal(start.contentScrolls, false);
    const last = start.rounds.at(-1);
    assert.ok(last.box.left >= VIEWPORT.width, 'the final starts out of sight');

    // Sideways with the wheel, as a user would, until the final's column is in sight.
    const { left, top, right, bottom } = start.box;
    await page.mouse.move((left + right) / 2, (top + bottom) / 2);
    await page.mouse.wheel(5000, 0);
    await page.waitForFunction(() => {
      const el = document.querySelector('[data-testid="bracket-rounds"]');
      return el.scrollLeft + el.clientWidth >= el.scrollWidth - 1;
    });
    const end = await measure(page, 'bracket');
    const final = end.rounds.at(-1);
    assert.ok(final.box.left >= end.box.left - 0.5 && final.box.right <= end.box.right + 0.5, JSON.stringify(end));
    assert.ok(inside(final.head, end.box), JSON.stringify(final));

    // Down with the wheel to the last match of the tallest round.
    await page.mouse.wheel(-5000, 0);
    await page.mouse.wheel(0, 5000);
    await page.waitForFunction(() => {
      const el = document.querySelector('[data-testid="bracket-rounds"]');
      return el.scrollLeft === 0 && el.scrollTop + el.clientHeight >= el.scrollHeight - 1;
    });
    const lastOf32 = await page.locator('[data-match="88"]').boundingBox();
    assert.ok(inside({ left: lastOf32.x, top: lastOf32.y, right: lastOf32.x + lastOf32.width, bottom: lastOf32.y + lastOf32.height }, end.box));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('keeps the record card\'s title and virtual title apart', async () => {
    const { page, context } = await open('/predict', predictAnswers());
    await page.getByTestId('record-card').getByText('民间预测家').waitFor();
    const head = await measure(page, 'recordHead');
    assert.ok(disjoint(head.title, head.virtualTitle), JSON.stringify(head));
    assert.ok(inside(head.title, head.card) && inside(head.virtualTitle, head.card), JSON.stringify(head));
    // The trophy keeps its size beside the text instead of being squeezed.
    assert.equal(Math.round(head.icon.right - head.icon.left), 16);
    assert.ok(disjoint(head.icon, head.titleText), JSON.stringify(head));
    await context.close();
  });
});
