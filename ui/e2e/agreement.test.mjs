import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, startSuite } from './harness.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const modal = (page) => page.locator('.ant-modal', { hasText: '我已阅读并同意上述全部条款' });
const acceptButton = (page) => page.getByRole('button', { name: /同意并进入/ });

describe('agreement', () => {
  it('a fresh store shows the agreement; accepting opens the application and persists', async () => {
    const settings = { saved: {} };
    const { page, context, errors } = await suite.open({ path: '/overview', clock: false, settings });
    await modal(page).waitFor();
    const text = await modal(page).innerText();
    for (const t of ['用户协议与免责声明', '首次使用需阅读并同意 · v1.1（2026-06-14 生效）', '看台 Terrace · 用户协议与免责声明', '一、软件性质', '十、协议的接受与变更', '完整条款可在软件「设置 → 关于」中随时查阅。']) {
      assert.ok(text.includes(t), `modal lacks "${t}"`);
    }
    assert.equal(await page.locator('aside').count(), 0);
    assert.equal(await acceptButton(page).isDisabled(), true);

    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    await modal(page).waitFor();

    await page.getByRole('checkbox', { name: '我已阅读并同意上述全部条款' }).check();
    await acceptButton(page).click();
    await page.locator('aside').waitFor();
    await modal(page).waitFor({ state: 'detached' });
    assert.deepEqual(settings.saved, { agreement_accepted_version: 'v1.1' });

    await page.reload();
    await page.locator('aside').waitFor();
    assert.equal(await modal(page).count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('declining asks the shell to end the program with status 0', async () => {
    const { page, context } = await suite.open({
      path: '/overview',
      clock: false,
      settings: { saved: { agreement_accepted_version: 'v1.0' } },
      answers: { 'shell:process.exit': { hold: true } },
    });
    await modal(page).waitFor();
    await page.getByRole('button', { name: /不同意并退出/ }).click();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'shell:process.exit'));
    assert.deepEqual((await calls(page, 'shell:process.exit')).map((c) => c.args), [{ code: 0 }]);
    assert.equal(await page.locator('aside').count(), 0);
    await context.close();
  });
});

describe('silent update check', () => {
  it('stays silent when the core has no updater', async () => {
    const { page, context, errors } = await suite.open({ path: '/overview', clock: 'paused' });
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    await page.getByTestId('page-title').waitFor();
    // The clock stands still until moved, so the layout mounted at START.
    await page.clock.runFor(4000);
    assert.equal((await calls(page, 'shell:updater.check')).length, 0);
    await page.clock.runFor(1000);
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'shell:updater.check'));
    await page.clock.runFor(60_000);
    assert.equal((await calls(page, 'shell:updater.check')).length, 1);
    assert.equal(await page.locator('.ant-message-notice, .ant-notification-notice, .ant-modal').count(), 0);
    assert.deepEqual(logs.filter((l) => l.includes('updater')), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('offers a found update in the update dialog', async () => {
    const { page, context } = await suite.open({
      path: '/overview',
      answers: { 'shell:updater.check': { version: '0.2.0', date: '2026-07-01', body: '新增悬浮比分条' } },
    });
    await page.getByTestId('page-title').waitFor();
    await page.clock.runFor(5000);
    const dialog = page.locator('.ant-modal', { hasText: '软件更新' });
    await dialog.waitFor();
    const text = await dialog.innerText();
    for (const t of ['新版本：', '0.2.0', '更新日志：', '新增悬浮比分条', '稍后', '安装更新']) assert.ok(text.includes(t), `dialog lacks "${t}"`);
    await dialog.getByRole('button', { name: /稍后/ }).click();
    await dialog.waitFor({ state: 'hidden' });
    await context.close();
  });
});
