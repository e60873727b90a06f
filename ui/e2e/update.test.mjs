import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, emit, startSuite } from './harness.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const FOUND = { version: '0.2.0', date: '2026-12-20T08:00:00Z', body: '新增：点球大战动画', currentVersion: '0.1.3' };
const PROGRESS = 'shell:updater-progress';

/**
 * Opens the settings page on a standing clock, so the start-up check (5 s after the layout mounts)
 * never runs by itself. The settings route loads lazily, and React reveals a suspended route on a
 * timer: one second of page time lets it in, well before the check.
 */
async function openSettings(answers) {
  const opened = await suite.open({ path: '/settings', clock: 'paused', answers });
  await opened.page.clock.runFor(1000);
  await opened.page.getByText('当前版本 v0.1.3').waitFor();
  return opened;
}

describe('manual update check', () => {
  it('opens the dialog for a found update, follows the download to 100% and restarts', async () => {
    const { page, context, errors } = await openSettings({
      'get_system_info': { app_version: '0.1.3' },
      'shell:updater.check': FOUND,
      'shell:updater.download_and_install': { hold: true },
      'shell:process.restart': null,
    });
    await page.getByRole('button', { name: '检查更新' }).click();
    // The dialog loads lazily as well; again well before the start-up check's 5 s.
    await page.clock.runFor(1000);
    const dialog = page.locator('.ant-modal', { hasText: '软件更新' });
    await dialog.waitFor();
    assert.equal((await calls(page, 'shell:updater.check')).length, 1);
    for (const t of ['新版本：', '0.2.0', '更新日志：', '新增：点球大战动画']) assert.ok((await dialog.innerText()).includes(t), t);

    await dialog.getByRole('button', { name: '安装更新' }).click();
    await page.waitForFunction((e) => window.__listenerCount(e) === 1, PROGRESS);
    assert.equal((await calls(page, 'shell:updater.download_and_install')).length, 1);
    const bar = dialog.getByRole('progressbar');
    const steps = [
      [{ event: 'Started', data: { contentLength: 2048 } }, '0', null],
      [{ event: 'Progress', data: { chunkLength: 512 } }, '25', '512 B / 2.0 KB'],
      [{ event: 'Progress', data: { chunkLength: 1536 } }, '100', '2.0 KB / 2.0 KB'],
    ];
    for (const [payload, percent, bytes] of steps) {
      await emit(page, PROGRESS, payload);
      await page.waitForFunction(
        ([p]) => document.querySelector('.ant-modal [role="progressbar"]')?.getAttribute('aria-valuenow') === p,
        [percent],
      );
      if (bytes) assert.equal(await dialog.getByTestId('update-bytes').innerText(), bytes);
    }
    assert.equal(await bar.getAttribute('aria-valuenow'), '100');
    await emit(page, PROGRESS, { event: 'Finished' });
    await dialog.getByText('下载完成，重启应用以完成更新').waitFor();
    await dialog.getByRole('button', { name: '重启应用' }).click();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'shell:process.restart'));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('tells the user in plain words when this build cannot update itself', async () => {
    const notice = '新版本 0.2.0 已发布。看台由系统软件包管理器安装（/usr/bin/terrace），不能自行替换，请通过软件包管理器更新，或从发布页下载新版本';
    const cases = [
      ['an install the system\'s package manager owns', { ...FOUND, installable: false, notice }, notice],
      ['a build without a signing key', { reject: { code: 'INTERNAL', message: '此版本未内置更新签名公钥，不能自动更新，请从发布页下载新版本' } },
        '检查更新失败: 此版本未内置更新签名公钥，不能自动更新，请从发布页下载新版本'],
      ['a core without an updater', undefined, '检查更新失败: 此版本不能自动更新，请从发布页下载新版本'],
    ];
    for (const [label, answer, text] of cases) {
      const answers = { 'get_system_info': { app_version: '0.1.3' } };
      if (answer) answers['shell:updater.check'] = answer;
      const { page, context, errors } = await openSettings(answers);
      await page.getByRole('button', { name: '检查更新' }).click();
      await page.locator('.ant-message-notice', { hasText: text }).waitFor();
      assert.ok(!(await page.locator('body').innerText()).includes('not found'), label);
      assert.equal(await page.locator('.ant-modal').count(), 0, label);
      assert.deepEqual(errors, [], label);
      await context.close();
    }
  });
});
