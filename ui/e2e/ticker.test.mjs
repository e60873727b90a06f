import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, setAnswer, START, startSuite } from './harness.mjs';
import { MATCHES, overviewWithLive } from './fixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const TICKER = { path: '/#ticker', viewport: { width: 280, height: 44 }, label: 'ticker' };
const content = (page) => page.getByTestId('ticker-content');
const windowOps = async (page) =>
  (await page.evaluate(() => window.__calls.map((c) => c.cmd))).filter((c) => c.startsWith('shell:window.') && c !== 'shell:window.show');

describe('ticker strip', () => {
  it('shows the first live match with the number of others, filling the window', async () => {
    const { page, context, errors } = await suite.open({ ...TICKER, answers: { get_overview: overviewWithLive(3) } });
    await content(page).filter({ hasText: '墨西哥 1-0 南非+2' }).waitFor();
    const bar = await page.getByTestId('ticker-bar').boundingBox();
    assert.deepEqual([bar.width, bar.height], [280, 44]);
    assert.equal(await page.getByText('看台', { exact: true }).count(), 1);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('counts down to the next match and refetches every 15 s', async () => {
    // The page's clock stands at START until the test moves it.
    const soon = { ...MATCHES[4], home: 'ARG', away: 'MEX', utcKickoff: new Date(START.getTime() + 92_000).toISOString() };
    const { page, context } = await suite.open({ ...TICKER, clock: 'paused', answers: { get_overview: { live: [], today: [], nextMatch: soon } } });
    await content(page).filter({ hasText: '阿根廷 vs 墨西哥' }).waitFor();
    await page.clock.runFor(2000);
    await content(page).filter({ hasText: /^00:01:30阿根廷 vs 墨西哥$/ }).waitFor();
    await page.clock.runFor(1000);
    await page.getByTestId('ticker-countdown').filter({ hasText: /^00:01:29$/ }).waitFor();
    await page.clock.runFor(89_000);
    await page.getByTestId('ticker-countdown').filter({ hasText: /^即将开始$/ }).waitFor();
    assert.equal((await calls(page, 'get_overview')).length, 7);
    await setAnswer(page, 'get_overview', overviewWithLive(1));
    await page.clock.runFor(15_000);
    await content(page).filter({ hasText: /^墨西哥 1-0 南非$/ }).waitFor();
    assert.equal((await calls(page, 'get_overview')).length, 8);
    await context.close();
  });

  it('reads "暂无比赛" while the core cannot answer', async () => {
    const { page, context } = await suite.open({ ...TICKER, answers: { get_overview: { reject: { code: 'DATABASE_ERROR', message: 'locked' } } } });
    await content(page).filter({ hasText: '暂无比赛' }).waitFor();
    await context.close();
  });

  it('drags with the primary button only, and hides without dragging', async () => {
    const { page, context } = await suite.open({ ...TICKER, clock: false, answers: { 'shell:window.hide': null } });
    await content(page).waitFor();
    const box = await page.getByTestId('ticker-bar').boundingBox();
    await page.mouse.click(box.x + 120, box.y + 20, { button: 'right' });
    assert.deepEqual(await windowOps(page), []);
    await page.mouse.move(box.x + 120, box.y + 20);
    await page.mouse.down();
    await page.mouse.up();
    assert.deepEqual(await windowOps(page), ['shell:window.start_dragging']);
    await page.getByTitle('隐藏悬浮条').click();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'shell:window.hide'));
    assert.deepEqual(await windowOps(page), ['shell:window.start_dragging', 'shell:window.hide']);
    await context.close();
  });
});
