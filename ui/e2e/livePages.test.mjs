import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, emit, setAnswer, startSuite } from './harness.mjs';
import { liveAnswers, NEXT, overview, SCHEDULE, STALE } from './liveFixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const text = (locator) => locator.innerText();

describe('overview page', () => {
  it('features the live match, counts down to the next one and opens the analysis', async () => {
    const { page, context, errors } = await suite.open({ path: '/overview', answers: liveAnswers() });
    const countdown = page.getByTestId('countdown');
    await countdown.waitFor();
    // Stop the page's running clock on a whole second, 90 s before the kickoff.
    const loaded = await page.evaluate(() => Date.now());
    const kickoff = Date.parse(NEXT.utcKickoff);
    await page.clock.pauseAt(new Date(Math.ceil(loaded / 1000) * 1000 + 1000));
    // The countdown turns half a second after the second (its own drawing pass, apart from the clock's).
    await page.clock.runFor(kickoff - 90_000 - (await page.evaluate(() => Date.now())) + 500);
    await countdown.filter({ hasText: '00 : 01 : 30' }).waitFor();
    assert.match(await text(page.getByTestId('featured-match')), /LIVE · 进行中/);
    assert.match(await text(page.getByTestId('group-snapshot')), /J 组形势/);
    // Places 1-2 carry the green bar, place 3 the gold one, and the bar leaves every cell under its heading.
    const table = await page.getByTestId('group-snapshot').locator('table').evaluate((t) => ({
      bars: [...t.tBodies[0].rows].map((r) => getComputedStyle(r.cells[0], '::before').backgroundColor),
      aligned: [...t.tHead.rows[0].cells].every((th, i) => th.getBoundingClientRect().left === t.tBodies[0].rows[0].cells[i].getBoundingClientRect().left),
    }));
    assert.deepEqual(table, { bars: ['rgb(0, 193, 106)', 'rgb(0, 193, 106)', 'rgb(245, 197, 24)', 'rgba(0, 0, 0, 0)'], aligned: true });
    const favourites = await page.getByTestId('favorite-teams').locator('li').allInnerTexts();
    assert.deepEqual(favourites.map((s) => s.replace(/\s+/g, ' ')), ['南非 进行中 1-0 vs 墨西哥', '巴西 —', '阿根廷 进行中 0-0 vs 英格兰']);
    await page.clock.runFor(90_000);
    await countdown.filter({ hasText: '即将开始' }).waitFor();
    await page.getByTestId('featured-match').click();
    await page.getByTestId('page-title').filter({ hasText: 'AI 分析' }).waitFor();
    assert.deepEqual(await page.evaluate(() => window.history.state?.usr), { matchId: 1 });
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('shows its empty states, and keeps the page when the overview read fails', async () => {
    const answers = liveAnswers({ get_overview: overview([], null), get_standings: { reject: { code: 'DATABASE_ERROR', message: 'x' } }, get_favorites: [] });
    const { page, context } = await suite.open({ path: '/overview', answers });
    await page.getByText('暂无进行中或即将开始的比赛').waitFor();
    for (const t of ['暂无即将开始的比赛', '积分数据待小组赛开始', '还没有关注球队，去「球队」页加星标～']) {
      await page.getByText(t).waitFor();
    }
    await setAnswer(page, 'get_overview', { reject: 'offline' });
    await setAnswer(page, 'get_standings', []);
    await page.clock.runFor(30_000);
    assert.equal((await calls(page, 'get_overview')).length >= 2, true);
    await page.getByText('积分数据待小组赛开始').waitFor();
    await context.close();
  });

  it('tells when the floating strip cannot be switched', async () => {
    const answers = liveAnswers({ toggle_ticker: { reject: { code: 'INTERNAL', message: '窗口不可用' } } });
    const { page, context } = await suite.open({ path: '/overview', answers });
    await page.getByRole('button', { name: '悬浮比分条' }).click();
    await page.getByText('悬浮条切换失败：窗口不可用').waitFor();
    assert.equal((await calls(page, 'toggle_ticker')).length, 1);
    await context.close();
  });
});

describe('scores page', () => {
  it('refreshes scores before each read, also when the refresh fails, and filters by status', async () => {
    const answers = liveAnswers({ refresh_scores: { reject: { code: 'INTERNAL', message: 'football-data 返回 429' } } });
    const { page, context } = await suite.open({ path: '/scores', answers });
    await page.getByRole('tab', { name: '全部 7' }).waitFor();
    const tabs = await page.getByRole('tab').allInnerTexts();
    assert.deepEqual(tabs.map((s) => s.trim()), ['全部 7', '进行中 3', '已结束 1', '未开始 2']);
    await page.getByRole('tab', { name: '进行中 3' }).click();
    assert.equal(await page.getByTestId('score-cards').getByRole('button').count(), 3);
    await page.clock.runFor(30_000);
    await emit(page, 'schedule-ready', null);
    await page.waitForFunction(() => window.__calls.filter((c) => c.cmd === 'get_schedule').length === 3);
    const order = await page.evaluate(() => window.__calls.map((c) => c.cmd).filter((c) => c === 'refresh_scores' || c === 'get_schedule'));
    assert.deepEqual(order, ['refresh_scores', 'get_schedule', 'refresh_scores', 'get_schedule', 'refresh_scores', 'get_schedule']);
    await context.close();
  });
});

describe('scores page with a row stored live long after kickoff', () => {
  it('keeps it out of the live tab with its stored score, and drops the others once their 200 minutes are over', async () => {
    const { page, context, errors } = await suite.open({ path: '/scores', answers: liveAnswers({ get_schedule: [...SCHEDULE, STALE] }) });
    await page.getByRole('tab', { name: '全部 8' }).waitFor();
    const tabs = async () => (await page.getByRole('tab').allInnerTexts()).map((s) => s.trim());
    assert.deepEqual(await tabs(), ['全部 8', '进行中 3', '已结束 1', '未开始 2']);
    const stale = page.getByTestId('score-cards').getByRole('button').filter({ hasText: 'Hard Rock Stadium' });
    const card = (await stale.innerText()).replace(/\s+/g, ' ');
    assert.match(card, /阿根廷 2 巴西 2/);
    assert.doesNotMatch(card, /LIVE|完场|未开始/);
    await page.getByRole('tab', { name: '进行中 3' }).click();
    assert.equal(await stale.count(), 0);
    // The three fixture matches kicked off at 2026-06-12T19:00Z; jump past their 200 minutes.
    await page.clock.fastForward(Date.parse('2026-06-12T22:21:00Z') - (await page.evaluate(() => Date.now())));
    await page.getByRole('tab', { name: '进行中 0' }).waitFor();
    await page.getByText('该状态下暂无比赛').waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('schedule page', () => {
  it('filters by group and keyword, clears them, and hides results in spoiler-free mode', async () => {
    const { page, context } = await suite.open({ path: '/schedule', answers: liveAnswers() });
    const count = page.getByTestId('schedule-count');
    await count.filter({ hasText: '共 7 场 · 当前显示 7 场' }).waitFor();
    await page.locator('.ant-select').first().click();
    await page.locator('.ant-select-item-option', { hasText: 'J 组' }).click();
    await count.filter({ hasText: '当前显示 2 场' }).waitFor();
    await page.getByPlaceholder('搜索球队 / 场馆…').fill('MetLife');
    await count.filter({ hasText: '当前显示 1 场' }).waitFor();
    await page.getByPlaceholder('搜索球队 / 场馆…').fill('metlife');
    await page.getByText('暂无赛程数据（首次启动会自动联网预载）').waitFor();
    await page.getByPlaceholder('搜索球队 / 场馆…').fill('  ');
    await count.filter({ hasText: '当前显示 2 场' }).waitFor();
    await page.locator('.ant-select').first().hover();
    await page.locator('.ant-select-clear').first().click();
    await count.filter({ hasText: '当前显示 7 场' }).waitFor();
    await page.getByTestId('content').getByRole('button', { name: '防剧透', exact: true }).click();
    const cells = await page.getByTestId('schedule-score').allInnerTexts();
    assert.equal(cells[3], '··');
    assert.equal(cells[0], '03:00');
    assert.equal(await page.evaluate(() => localStorage.getItem('spoiler_free')), 'true');
    assert.equal((await calls(page, 'get_schedule'))[0].args.filter, null);
    await context.close();
  });
});
