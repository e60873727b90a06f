import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, emit, setAnswer, startSuite } from './harness.mjs';
import { MATCHES } from './fixtures.mjs';
import { BRACKET, STANDINGS, TABLE_TEAMS } from './tablesFixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const ANSWERS = {
  get_standings: STANDINGS,
  get_bracket: BRACKET,
  get_teams: TABLE_TEAMS,
  get_favorites: ['ARG'],
  add_favorite: null,
  remove_favorite: true,
};
const open = (path, answers = {}) => suite.open({ path, answers: { ...ANSWERS, ...answers } });

describe('standings page', () => {
  it('jumps to a group by scrolling its table to the top of the content area', async () => {
    const { page, context, errors } = await open('/standings');
    await page.locator('#group-L').waitFor();
    await page.getByRole('button', { name: 'C', exact: true }).click();
    await page.waitForFunction(() => {
      const top = document.querySelector('[data-testid="content"]').getBoundingClientRect().top;
      return Math.abs(document.getElementById('group-C').getBoundingClientRect().top - top) < 1;
    });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('draws the qualification bars and lays the tables out two abreast', async () => {
    const { page, context } = await open('/standings');
    await page.locator('#group-A').waitFor();
    const bars = await page.$$eval('#group-A tbody tr', (rows) =>
      rows.map((r) => {
        // The bar hangs off the row's first cell: a row's own ::before would shift its cells.
        const s = getComputedStyle(r.firstElementChild, '::before');
        return s.content === 'none' ? null : [s.width, s.backgroundColor];
      }),
    );
    assert.deepEqual(bars, [['3px', 'rgb(0, 193, 106)'], ['3px', 'rgb(0, 193, 106)'], ['3px', 'rgb(245, 197, 24)'], null]);
    const [a, b] = await Promise.all(['#group-A', '#group-B'].map((id) => page.locator(id).boundingBox()));
    assert.equal(a.y, b.y);
    assert.ok(b.x > a.x + a.width);
    await context.close();
  });

  it('refreshes every 30 s and on schedule-ready', async () => {
    const { page, context } = await open('/standings');
    await page.getByText(/^上次更新 /).waitFor();
    await page.clock.runFor(30_000);
    await emit(page, 'schedule-ready');
    await page.waitForFunction(() => window.__calls.filter((c) => c.cmd === 'get_standings').length === 3);
    await context.close();
  });
});

describe('bracket page', () => {
  it('lays the rounds side by side, final in gold, and hides scores in spoiler-free mode', async () => {
    const { page, context, errors } = await open('/bracket');
    const semi = page.locator('[data-match="101"]');
    await semi.waitFor();
    const [s, f] = await Promise.all(['[data-stage="semi"]', '[data-stage="final"]'].map((sel) => page.locator(sel).boundingBox()));
    assert.ok(f.x >= s.x + s.width + 24);
    assert.equal(await page.locator('[data-match="104"]').evaluate((el) => getComputedStyle(el).width), '200px');
    assert.equal(await semi.evaluate((el) => getComputedStyle(el).width), '180px');
    assert.equal(await semi.locator('[data-winner]').innerText().then((t) => t.replace(/\s+/g, '')), '墨西哥2');
    await page.getByTitle('开启防剧透（隐藏比分）').click();
    await semi.locator('[data-score]').first().filter({ hasText: /^·$/ }).waitFor();
    const scores = await page.locator('[data-score]').allInnerTexts();
    assert.deepEqual(scores, ['·', '·', '?', '?', '?', '?']);
    assert.ok((await page.locator('[data-match="104"]').innerText()).includes('W102'));
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('teams page', () => {
  it('searches, stars a team without opening its drawer, and opens a match from the drawer', async () => {
    const { page, context, errors } = await open('/teams', { get_schedule: MATCHES.slice(0, 2) });
    await page.getByText('5 支参赛球队').waitFor();
    assert.equal(await page.locator('[data-team="NZL"]').innerText().then((t) => t.includes('待定')), true);
    // Six tiles a row from a 1024 px wide window: all five share one row.
    const tops = await page.$$eval('[data-team]', (tiles) => new Set(tiles.map((t) => t.getBoundingClientRect().top)).size);
    assert.equal(tops, 1);
    await page.getByPlaceholder('搜索球队…').fill('ar');
    await page.waitForFunction(() => document.querySelectorAll('[data-team]').length === 1);
    await page.getByPlaceholder('搜索球队…').fill('');
    await page.locator('[data-team="MEX"]').getByTitle('关注').click();
    await page.locator('[data-team="MEX"]').getByTitle('取消关注').waitFor();
    assert.deepEqual((await calls(page, 'add_favorite')).map((c) => c.args), [{ code: 'MEX' }]);
    assert.equal(await page.getByRole('dialog').count(), 0);
    await page.locator('[data-team="ARG"]').click();
    const dialog = page.getByRole('dialog');
    await dialog.getByTitle('查看 AI 分析').first().waitFor();
    assert.deepEqual((await calls(page, 'get_schedule')).map((c) => c.args), [{ filter: { team: 'ARG' } }]);
    assert.equal(Math.round((await page.locator('.ant-drawer-section').boundingBox()).width), 420);
    await dialog.getByTitle('查看 AI 分析').first().click();
    await page.waitForURL(/\/analysis$/);
    assert.deepEqual(await page.evaluate(() => window.history.state?.usr), { matchId: 1 });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('reaches tiles and stars with Tab, rings the focused tile, opens its drawer with Space and gets focus back on close', async () => {
    const { page, context, errors } = await open('/teams', { get_favorites: [], get_schedule: [] });
    await page.getByText('5 支参赛球队').waitFor();
    const focused = () =>
      page.evaluate(() => {
        const el = document.activeElement;
        const s = getComputedStyle(el);
        return { name: el.getAttribute('aria-label') ?? el.title, outline: `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor}` };
      });
    await page.getByPlaceholder('搜索球队…').focus();
    const order = [];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Tab');
      order.push(await focused());
    }
    assert.deepEqual(order.map((f) => f.name), ['墨西哥 · A 组 · 查看赛程', '关注', '南非 · A 组 · 查看赛程']);
    assert.equal(order[2].outline, 'solid 2px rgb(0, 193, 106)');
    await page.keyboard.press('Space');
    await page.getByRole('dialog').getByText('暂无该队赛程').waitFor();
    assert.deepEqual((await calls(page, 'get_schedule')).map((c) => c.args), [{ filter: { team: 'RSA' } }]);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === '南非 · A 组 · 查看赛程');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('shows the no-data text after a failed first request and fills the grid on schedule-ready', async () => {
    const { page, context } = await open('/teams', { get_teams: { reject: 'offline' } });
    await page.getByText('暂无球队数据（首次启动联网预载后显示）').waitFor();
    await setAnswer(page, 'get_teams', TABLE_TEAMS);
    await emit(page, 'schedule-ready');
    await page.getByText('5 支参赛球队').waitFor();
    assert.equal(await page.locator('[data-team]').count(), 5);
    await context.close();
  });
});
