import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, startSuite } from './harness.mjs';
import { analysisOf, CONFIGURED, EVALUATION, UNCONFIGURED } from './analysisFixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const base = (status) => ({
  get_ai_config: status,
  get_predictions: [],
  get_match_analysis: analysisOf(5, 'W101', 'W102'),
  'shell:opener.open_url': null,
});

describe('analysis page', () => {
  it('evaluates the next match and opens answer links only in the system browser', async () => {
    const { page, context, errors } = await suite.open({
      path: '/analysis',
      answers: { ...base(CONFIGURED), ai_ask: EVALUATION },
    });
    await page.getByText('Elo 测算说明').waitFor();
    assert.equal(await page.getByTestId('featured-match').innerText().then((t) => t.replace(/\s+/g, ' ')), 'W101 VS W102');
    await page.getByRole('button', { name: /生成 AI 评估/ }).click();
    await page.locator('.md-body strong', { hasText: '主队' }).waitFor();
    assert.equal(await page.getByText('先推理').count(), 0);
    const before = page.url();
    await page.locator('.md-body a', { hasText: '赛事资料' }).click();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'shell:opener.open_url'));
    assert.equal(page.url(), before);
    assert.deepEqual((await calls(page, 'shell:opener.open_url')).map((c) => c.args), [{ url: 'https://example.org/match' }]);
    assert.deepEqual((await calls(page, 'ai_ask')).map((c) => c.args.matchId), [5]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('opens the model dialog instead of asking, and saves a profile', async () => {
    const { page, context } = await suite.open({
      path: '/analysis',
      answers: { ...base(UNCONFIGURED), save_ai_config: CONFIGURED },
    });
    await page.getByText('尚未配置 AI 模型').waitFor();
    await page.getByRole('button', { name: '两队近期状态如何？' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('本功能调用你自己的 AI 模型做赛事资讯解读').waitFor();
    assert.equal((await calls(page, 'ai_ask')).length, 0);
    await dialog.getByLabel('API Key').fill(' sk-test ');
    await page.locator('.ant-modal-footer').getByRole('button', { name: '保存', exact: true }).click();
    await page.getByRole('button', { name: '模型：deepseek-chat' }).first().waitFor();
    assert.deepEqual((await calls(page, 'save_ai_config')).map((c) => c.args.input), [
      { provider: 'openai_compatible', baseUrl: 'https://api.deepseek.com/v1', model: 'deepseek-chat', apiKey: 'sk-test' },
    ]);
    await context.close();
  });
});
