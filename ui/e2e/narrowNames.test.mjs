/*
 * Small windows with the names a user meets over the tournament: placeholders of undecided sides
 * ("UEFA Play-off D Winner", "3rd Group C/E/F/H/I"), long Chinese names and a match being played.
 */
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './harness.mjs';
import { DOCUMENTS, documentAnswers } from './narrowFixtures.mjs';

// The smallest window the program allows, and the size the layout was first laid out for.
const SMALLEST = { width: 900, height: 600 };
const SMALL = { width: 1024, height: 700 };
const MEASURE = readFileSync(new URL('./narrowLayout.js', import.meta.url), 'utf8');
const measure = (page, what) => page.evaluate(`(() => { ${MEASURE}; return narrowLayout.${what}(); })()`);

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const open = (path, doc, viewport) => suite.open({ path, answers: documentAnswers(DOCUMENTS[doc]), viewport });
const disjoint = (a, b) => a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5;
const LONG = 'UEFA Play-off D Winner';

describe('long names in the schedule and the group tables', () => {
  for (const doc of ['pre', 'mid', 'final']) {
    it(`keeps the schedule's times, states and header on one line, its rows of one height and the table within the panel (${doc})`, async () => {
      const { page, context, errors } = await open('/schedule', doc, SMALLEST);
      await page.getByTestId('schedule-table').getByText('墨西哥').first().waitFor();
      const table = await measure(page, 'scheduleTable');
      assert.ok(table.box.scrollWidth <= table.box.clientWidth, `the table scrolls sideways: ${JSON.stringify(table.box)}`);
      for (const th of table.head) assert.equal(th.lines, 1, `header "${th.text}" is broken over lines`);
      const live = table.rows.filter((r) => r.time[0].text === '进行中');
      assert.equal(live.length, doc === 'final' ? 0 : 1);
      for (const row of table.rows) {
        for (const t of [...row.time, ...row.score]) assert.equal(t.lines, 1, `"${t.text}" is broken over lines: ${JSON.stringify(row)}`);
      }
      const heights = table.rows.map((r) => r.height);
      assert.ok(Math.max(...heights) - Math.min(...heights) <= 2, `rows of different heights: ${Math.min(...heights)} to ${Math.max(...heights)}`);
      const names = table.rows.flatMap((r) => [r.home, r.away]);
      for (const n of names) {
        assert.equal(n.title, n.text, JSON.stringify(n));
        assert.ok(!n.cut || n.ellipsis, `"${n.text}" is cut without an ellipsis`);
      }
      // Placeholders stand for the undecided sides until the final document.
      const long = names.filter((n) => n.text.length > 12);
      assert.equal(long.length > 0, doc !== 'final');
      assert.ok(long.every((n) => n.cut), `long names shown whole: ${JSON.stringify(long.slice(0, 3))}`);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  for (const viewport of [SMALLEST, SMALL]) {
    it(`keeps the figures of every group table apart and in their columns at ${viewport.width} x ${viewport.height}`, async () => {
      const { page, context } = await open('/standings', 'pre', viewport);
      await page.locator('#group-L').getByText('巴拿马').waitFor();
      const tables = await measure(page, 'groupTables');
      assert.equal(tables.length, 12);
      // Group C holds only short names; group A a placeholder.
      const plain = tables.find((t) => t.group === 'C');
      for (const t of tables) {
        assert.ok(t.scrollWidth <= t.clientWidth, `group ${t.group} scrolls sideways: ${t.scrollWidth} > ${t.clientWidth}`);
        t.columns.slice(2).forEach((w, i) => assert.ok(Math.abs(w - plain.columns[i + 2]) < 0.5, `group ${t.group}: ${JSON.stringify(t.columns)} against ${JSON.stringify(plain.columns)}`));
        for (const row of t.rows) {
          assert.equal(row.name.title, row.name.text, JSON.stringify(row.name));
          assert.ok(!row.name.cut || row.name.ellipsis, `"${row.name.text}" is cut without an ellipsis`);
          const boxes = [row.name.box, ...row.figures];
          boxes.forEach((a, i) => boxes.slice(i + 1).forEach((b) => assert.ok(disjoint(a, b), `group ${t.group}, ${row.name.text}: ${JSON.stringify(boxes)}`)));
        }
      }
      const long = tables.find((t) => t.group === 'A').rows.find((r) => r.name.text === LONG);
      assert.ok(long, 'the placeholder is in group A');
      // Two tables abreast leave the name too little room to show it whole.
      if (viewport === SMALL) assert.ok(long.name.cut, JSON.stringify(long.name));
      await context.close();
    });
  }
});

/** Every page of the main window, by its sidebar entry, with what shows it has its data. */
const PAGES = [
  ['今日概览', (p) => p.getByTestId('group-snapshot').locator('tbody tr').first()],
  ['赛程', (p) => p.getByTestId('schedule-table').locator('tbody tr').first()],
  ['比分', (p) => p.getByTestId('score-cards')],
  ['积分榜', (p) => p.locator('#group-L tbody tr').first()],
  ['淘汰赛', (p) => p.locator('[data-match="104"]')],
  ['AI 分析', (p) => p.getByTestId('probability-bar').first()],
  ['我的预测', (p) => p.getByTestId('revealed-section')],
  ['球队', (p) => p.locator('[data-team="ARG"]')],
  ['设置', (p) => p.getByText('当前版本 v0.1.3')],
  ['关于', (p) => p.getByTestId('about-page')],
];

describe('every page in a small window, before, during and after the tournament', () => {
  for (const viewport of [SMALLEST, SMALL]) {
    for (const doc of ['pre', 'mid', 'final']) {
      it(`breaks no name or time over lines, overlaps no texts, scrolls only the bracket sideways and titles what it cuts (${doc}, ${viewport.width} x ${viewport.height})`, async () => {
        const { page, context, errors } = await open('/overview', doc, viewport);
        const found = {};
        for (const [label, ready] of PAGES) {
          await page.locator('nav').getByRole('button', { name: new RegExp(`^${label}`) }).click();
          await ready(page).waitFor();
          // The page's other answers (team names among them) come in with its data; let them render.
          await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
          const faults = Object.entries(await measure(page, 'faults')).filter(([, list]) => list.length > 0);
          if (faults.length > 0) found[label] = Object.fromEntries(faults);
        }
        assert.deepEqual(found, {});
        assert.deepEqual(errors, []);
        await context.close();
      });
    }
  }
});
