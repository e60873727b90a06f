import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, emit, setAnswer, startSuite } from './harness.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const ready = (page) => page.getByTestId('page-title').waitFor();
const cmds = (page) => page.evaluate(() => window.__calls.map((c) => c.cmd));

describe('header switches', () => {
  it('spoiler-free mode switches and survives a reload', async () => {
    const { page, context } = await suite.open({ path: '/overview', clock: false });
    await page.getByTitle('开启防剧透（隐藏比分）').click();
    await page.getByTitle('防剧透已开启（比分已隐藏）').waitFor();
    assert.equal(await page.evaluate(() => localStorage.getItem('spoiler_free')), 'true');
    await page.reload();
    await page.getByTitle('防剧透已开启（比分已隐藏）').waitFor();
    await context.close();
  });

  it('cycles the theme, and "system" follows the desktop live', async () => {
    const { page, context } = await suite.open({ path: '/overview', clock: false, colorScheme: 'dark' });
    const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
    const waitTheme = (t) => page.waitForFunction((x) => document.documentElement.dataset.theme === x, t);
    await ready(page);
    assert.equal(await theme(), 'dark');
    await page.getByRole('button', { name: '暗色主题' }).click();
    await waitTheme('light');
    await page.getByRole('button', { name: '亮色主题' }).click();
    await waitTheme('dark');
    await page.emulateMedia({ colorScheme: 'light' });
    await waitTheme('light');
    await page.emulateMedia({ colorScheme: 'dark' });
    await waitTheme('dark');
    await page.getByRole('button', { name: '跟随系统' }).click();
    await page.getByRole('button', { name: '暗色主题' }).waitFor();
    await page.emulateMedia({ colorScheme: 'light' });
    await page.waitForTimeout(100);
    assert.equal(await theme(), 'dark');
    await context.close();
  });
});

describe('window controls', () => {
  it('minimises, toggles maximise and follows the maximised state after a resize', async () => {
    const { page, context } = await suite.open({ path: '/overview', clock: false });
    await page.getByTitle('最小化').click();
    await page.getByTitle('最大化').click();
    await setAnswer(page, 'shell:window.is_maximized', true);
    await emit(page, 'shell:window-resized', null);
    await page.getByTitle('还原').click();
    await page.getByTitle('关闭').click();
    const made = (await cmds(page)).filter((c) => !c.startsWith('shell:window.is_') && c.startsWith('shell:window.') && c !== 'shell:window.show');
    assert.deepEqual(made, ['shell:window.minimize', 'shell:window.toggle_maximize', 'shell:window.toggle_maximize', 'shell:window.close']);
    await context.close();
  });

  const presses = [
    ['a primary press starts a drag', (p, box) => p.mouse.move(box.x + 50, box.y + 30).then(() => p.mouse.down()).then(() => p.mouse.up()), ['shell:window.start_dragging']],
    ['a double click toggles maximise', (p, box) => p.mouse.dblclick(box.x + 50, box.y + 30), ['shell:window.start_dragging', 'shell:window.toggle_maximize']],
    ['a right press does nothing', (p, box) => p.mouse.click(box.x + 50, box.y + 30, { button: 'right' }), []],
  ];
  for (const [label, press, expected] of presses) {
    it(`drag region: ${label}`, async () => {
      const { page, context } = await suite.open({ path: '/overview', clock: false });
      const box = await page.getByTestId('drag-region').boundingBox();
      await press(page, box);
      const made = (await cmds(page)).filter((c) => c === 'shell:window.start_dragging' || c === 'shell:window.toggle_maximize');
      assert.deepEqual(made, expected);
      await context.close();
    });
  }

  it('header buttons never start a drag', async () => {
    const { page, context } = await suite.open({ path: '/overview', clock: false });
    await page.getByTitle('折叠侧栏').click();
    await page.getByTitle('开启防剧透（隐藏比分）').click();
    assert.equal((await calls(page, 'shell:window.start_dragging')).length, 0);
    await context.close();
  });
});

describe('core events', () => {
  const notice = (page) => page.locator('.ant-notification-notice');

  it('warns about a failed schedule load, replaces the warning, and retries', async () => {
    const { page, context } = await suite.open({ path: '/overview', clock: false });
    await ready(page);
    await emit(page, 'schedule-error', '');
    await notice(page).filter({ hasText: '赛程数据加载失败' }).filter({ hasText: '多为网络问题，点「重试」重新拉取。' }).waitFor();
    await emit(page, 'schedule-error', '连接超时');
    await notice(page).filter({ hasText: '连接超时（多为网络问题，点「重试」重新拉取）' }).waitFor();
    assert.equal(await notice(page).count(), 1);
    await setAnswer(page, 'reload_schedule', { reject: 'offline' });
    await notice(page).getByRole('button', { name: '重试' }).click();
    await notice(page).waitFor({ state: 'detached' });
    assert.equal((await calls(page, 'reload_schedule')).length, 1);
    await context.close();
  });

  it('closes the warning when the schedule is ready', async () => {
    const { page, context } = await suite.open({ path: '/overview', clock: false });
    await ready(page);
    await emit(page, 'schedule-error', 'x');
    await notice(page).waitFor();
    await emit(page, 'schedule-ready', null);
    await notice(page).waitFor({ state: 'detached' });
    await context.close();
  });

  it('navigates on a tray request with a text, and ignores any other payload', async () => {
    const { page, context } = await suite.open({ path: '/overview', clock: false });
    await ready(page);
    await emit(page, 'tray-navigate', { path: '/scores' });
    await page.waitForTimeout(100);
    assert.equal(new URL(page.url()).pathname, '/overview');
    await emit(page, 'tray-navigate', '/scores');
    await page.getByTestId('page-title').filter({ hasText: '比分' }).waitFor();
    assert.equal(new URL(page.url()).pathname, '/scores');
    await context.close();
  });
});

describe('start-up', () => {
  it('asks to show the window at load, after 500 ms and after 5 s, tolerating refusals', async () => {
    const { page, context, errors } = await suite.open({ path: '/overview', clock: 'paused' });
    await ready(page);
    const shows = async () => (await calls(page, 'shell:window.show')).length;
    assert.equal(await shows(), 1);
    await page.clock.runFor(500);
    assert.equal(await shows(), 2);
    await page.clock.runFor(4500);
    assert.equal(await shows(), 3);
    await page.clock.runFor(60_000);
    assert.equal(await shows(), 3);
    assert.deepEqual(errors, []);
    await context.close();
  });

  const tickers = [
    ['the ticker hash in a large window', '/#ticker', { width: 1330, height: 830 }],
    ['a 320 x 90 window', '/', { width: 320, height: 90 }],
  ];
  for (const [label, path, viewport] of tickers) {
    it(`starts the ticker view for ${label}`, async () => {
      const { page, context } = await suite.open({ path, viewport, clock: false });
      await page.waitForFunction(() => document.getElementById('root').style.minHeight === '100vh');
      assert.equal(await page.locator('aside, header').count(), 0);
      assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(10, 15, 13)');
      assert.equal(await page.evaluate(() => document.documentElement.hasAttribute('data-theme')), false);
      assert.ok(!(await cmds(page)).includes('shell:store.get'));
      await context.close();
    });
  }

  const gates = [
    ['an older accepted version', 'v1.0'],
    ['an unreadable store', { reject: 'settings.json: unexpected end of input' }],
  ];
  for (const [label, stored] of gates) {
    it(`keeps the layout closed for ${label}`, async () => {
      const { page, context } = await suite.open({ path: '/overview', clock: false, answers: { 'shell:store.get': stored } });
      await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'shell:store.get'));
      await page.waitForTimeout(200);
      assert.equal(await page.locator('aside').count(), 0);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'dark');
      await context.close();
    });
  }
});
