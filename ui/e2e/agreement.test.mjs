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

  const DATA_DIR = '/home/fan/.local/share/com.terrace.app';
  const REFUSALS = [
    ['writing the key', 'shell:store.set', { code: 'IO_ERROR', message: `IO 错误: 设置文件 ${DATA_DIR}/settings.json 无法使用（是一个目录），设置未保存` }],
    ['saving the file', 'shell:store.save', { code: 'IO_ERROR', message: 'IO 错误: 无法写入 settings.json: No space left on device' }],
  ];
  for (const [label, cmd, refusal] of REFUSALS) {
    it(`a core that refuses ${label} is answered in the dialog on every click, and the dialog stays`, async () => {
      const { page, context, errors } = await suite.open({
        path: '/overview',
        clock: false,
        answers: {
          'shell:store.get': null,
          [cmd]: { reject: refusal },
          get_system_info: { os: 'linux', arch: 'x86_64', app_version: '0.1.0', data_dir: DATA_DIR },
        },
      });
      const logged = [];
      page.on('console', (m) => m.type() === 'error' && logged.push(m.text()));
      await modal(page).waitFor();
      await page.getByRole('checkbox', { name: '我已阅读并同意上述全部条款' }).check();
      const alert = modal(page).getByRole('alert');
      const hint = `看台需要把你的同意写入设置文件 ${DATA_DIR}/settings.json。请修复该文件，或将它改名移走后重试；若重试仍不成功，请退出并重新启动看台后再同意。`;
      for (const attempt of [1, 2, 3]) {
        await acceptButton(page).click();
        const title = attempt === 1 ? '无法保存你的同意，暂时无法进入' : `无法保存你的同意，暂时无法进入（第 ${attempt} 次尝试）`;
        await alert.getByText(title, { exact: true }).waitFor();
        await page.waitForFunction((h) => document.querySelector('.ant-modal [role="alert"]')?.textContent.includes(h), hint);
        const text = await alert.innerText();
        assert.ok(text.includes(refusal.message), `the alert lacks the core's text: ${text}`);
        // On screen, inside the window, where the user just clicked.
        const box = await alert.boundingBox();
        assert.ok(box.y >= 0 && box.y + box.height <= 830 && box.height > 0, `the alert is off screen: ${JSON.stringify(box)}`);
        await page.waitForFunction(() => !document.querySelector('.ant-btn-loading'));
        assert.equal(await acceptButton(page).isEnabled(), true);
        assert.equal(await page.getByRole('button', { name: /不同意并退出/ }).isEnabled(), true);
      }
      assert.equal(await alert.count(), 1);
      assert.equal((await calls(page, cmd)).length, 3);
      assert.equal(logged.filter((l) => l.startsWith('写入协议同意状态失败:')).length, 3);
      assert.equal(await page.locator('aside').count(), 0);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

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
