import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, setAnswer, startSuite } from './harness.mjs';
import { overviewWithLive } from './fixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());


const title = (page) => page.getByTestId('page-title');
const waitTitle = (page, text) => title(page).filter({ hasText: new RegExp(`^${text}$`) }).waitFor();

describe('routes and layout', () => {
  it('redirects "/" to the overview, replacing the history entry', async () => {
    const { page, context } = await suite.open({ path: '/' });
    await waitTitle(page, '今日概览');
    assert.equal(new URL(page.url()).pathname, '/overview');
    await page.goBack();
    assert.notEqual(new URL(page.url()).pathname, '/');
    await context.close();
  });

  it('navigates every sidebar entry, marking only the current one, without a page error', async () => {
    const { page, context, errors } = await suite.open({ path: '/overview' });
    const entries = [
      ['赛程', '/schedule'], ['比分', '/scores'], ['积分榜', '/standings'], ['淘汰赛', '/bracket'],
      ['AI 分析', '/analysis'], ['我的预测', '/predict'], ['球队', '/teams'], ['设置', '/settings'],
      ['关于', '/about'], ['今日概览', '/overview'],
    ];
    for (const [label, path] of entries) {
      await page.locator('aside nav button', { hasText: label }).click();
      await waitTitle(page, label);
      assert.equal(new URL(page.url()).pathname, path);
      assert.deepEqual(await page.locator('aside [aria-current="page"]').allInnerTexts().then((t) => t.map((s) => s.split('\n')[0])), [label]);
      assert.ok(!(await page.getByTestId('content').innerText()).includes('页面出错了'));
    }
    assert.deepEqual(errors, []);
    await context.close();
  });


  for (const [path, expected] of [['/predict', '我的预测'], ['/nowhere', '看台']]) {
    it(`loads ${path} directly and titles it "${expected}"`, async () => {
      const { page, context } = await suite.open({ path });
      await waitTitle(page, expected);
      await page.reload();
      await waitTitle(page, expected);
      assert.equal(await page.locator('aside [aria-current="page"]').count(), path === '/nowhere' ? 0 : 1);
      await context.close();
    });
  }

  it('shows the brand, the sections and the footer with the version', async () => {
    const { page, context } = await suite.open({ path: '/overview' });
    const aside = page.locator('aside');
    await aside.getByAltText('看台 Terrace').waitFor();
    const text = await aside.innerText();
    for (const t of ['2026 世界杯 · 桌面版', '赛事', '系统', 'AI', '娱乐', '纯资讯 · 无投注', '独立第三方工具，与 FIFA 及官方转播机构无关。v0.1.3']) {
      assert.ok(text.includes(t), `sidebar lacks "${t}"`);
    }
    await context.close();
  });

  it('collapses the sidebar to icons with hover titles and no badges', async () => {
    const { page, context } = await suite.open({ path: '/overview', answers: { get_overview: overviewWithLive(3) } });
    await page.getByTestId('live-badge').waitFor();
    await page.getByTitle('折叠侧栏').click();
    await page.waitForFunction(() => document.querySelector('aside').getBoundingClientRect().width === 64);
    assert.equal(await page.getByTestId('live-badge').count(), 0);
    assert.equal((await page.locator('aside nav').innerText()).trim(), '');
    await page.locator('aside nav button[title="比分"]').click();
    await waitTitle(page, '比分');
    await context.close();
  });
});

describe('live badge', () => {
  it('polls every 30 s, keeps its number on a failure and disappears at zero', async () => {
    // A path without a page of its own, so that only the badge reads the overview.
    const { page, context } = await suite.open({ path: '/nowhere', answers: { get_overview: overviewWithLive(3) } });
    const badge = page.getByTestId('live-badge');
    await badge.filter({ hasText: /^3$/ }).waitFor();
    assert.equal(await badge.locator('.live-dot').count(), 1);
    await setAnswer(page, 'get_overview', { reject: { code: 'DATABASE_ERROR', message: 'x' } });
    await page.clock.runFor(30_000);
    await badge.filter({ hasText: /^3$/ }).waitFor();
    await setAnswer(page, 'get_overview', overviewWithLive(0));
    await page.clock.runFor(30_000);
    await badge.waitFor({ state: 'detached' });
    assert.equal((await calls(page, 'get_overview')).length, 3);
    await context.close();
  });
});

describe('Beijing clock', () => {
  it('shows Beijing time whatever the local zone, ticking every second', async () => {
    const { page, context } = await suite.open({ path: '/overview', timezoneId: 'America/New_York', clock: 'paused' });
    const clock = page.getByTestId('beijing-clock');
    await clock.filter({ hasText: '04:00:00' }).waitFor();
    await page.clock.runFor(1000);
    await clock.filter({ hasText: '04:00:01' }).waitFor();
    await page.clock.runFor(20 * 3600 * 1000);
    await clock.filter({ hasText: '00:00:01' }).waitFor();
    assert.ok((await page.locator('header').innerText()).includes('北京时间 UTC+8'));
    await context.close();
  });
});
