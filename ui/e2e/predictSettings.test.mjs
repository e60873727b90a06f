import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, startSuite } from './harness.mjs';
import { predictAnswers } from './predictFixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const content = (page) => page.getByTestId('content');

describe('predictions page', () => {
  it('without a token points to the data-source settings, which focus the token field and save it', async () => {
    const { page, context, errors } = await suite.open({ path: '/predict', answers: predictAnswers() });
    const notice = page.getByTestId('token-notice');
    await notice.waitFor();
    assert.ok((await notice.innerText()).includes('场已结束的预测还没揭晓'));
    const text = await content(page).innerText();
    for (const t of ['免费趣味预测', '虚拟称号 · 民间预测家', '100%', 'AI 命中率（同口径回测）', '58%', 'J 组 · 北京时间 2026-06-14 03:00', '模型看好：阿根廷胜']) {
      assert.ok(text.includes(t), `page lacks "${t}"`);
    }
    assert.equal((await calls(page, 'backfill_scores')).length, 0);

    await notice.getByRole('button', { name: '去设置' }).click();
    await page.getByTestId('settings-page').waitFor();
    assert.equal(new URL(page.url()).pathname, '/settings');
    const token = page.getByLabel('football-data token');
    await page.clock.runFor(60);
    await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'football-data token');
    assert.equal(await page.getByRole('spinbutton', { name: '提前提醒时间' }).inputValue(), '20');
    await page.getByText('当前版本 v0.1.3').waitFor();

    await token.fill('  tok-e2e  ');
    await page.getByRole('button', { name: '保存' }).click();
    await page.getByText('已保存（暂无可回填的赛果，可能比赛还没结束）').waitFor();
    assert.deepEqual((await calls(page, 'set_config')).map((c) => c.args), [{ key: 'football_data_token', value: 'tok-e2e' }]);
    assert.equal((await calls(page, 'backfill_scores')).length, 1);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('with a token back-fills once per 90 s across visits; a pick on the card is celebrated', async () => {
    const { page, context, errors } = await suite.open({ path: '/predict', answers: predictAnswers({ token: 'tok' }) });
    await page.getByTestId('pick-card').waitFor();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'backfill_scores'));
    const stamped = Number(await page.evaluate(() => localStorage.getItem('fd_backfill_at')));
    const start = Date.parse('2026-06-11T20:00:00Z');
    assert.ok(stamped >= start && stamped < start + 10_000, `stamp ${stamped}`);

    await page.getByRole('button', { name: '英格兰胜' }).click();
    await page.getByText('好棒！预测已锁定').waitFor();
    assert.deepEqual((await calls(page, 'save_prediction')).map((c) => c.args), [{ matchId: 13, pick: 'AWAY_WIN' }]);
    await page.getByRole('button', { name: '知道啦' }).click();

    await page.clock.runFor(30_000);
    await page.reload();
    await page.getByTestId('pick-card').waitFor();
    await page.getByRole('button', { name: /刷新赛果/ }).waitFor();
    assert.equal((await calls(page, 'backfill_scores')).length, 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('about page', () => {
  it('unfolds the agreement', async () => {
    const { page, context } = await suite.open({ path: '/about' });
    await page.getByText('v1.1（2026-06-14 生效）').waitFor();
    await page.locator('.ant-collapse-header', { hasText: '用户协议与免责声明' }).click();
    await page.getByTestId('about-agreement').getByText('十、协议的接受与变更').waitFor();
    await context.close();
  });
});
