import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { calls, startSuite } from './harness.mjs';
import { overviewWithLive } from './fixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const modal = (page) => page.locator('.ant-modal', { hasText: '我已阅读并同意上述全部条款' });
const FIRST_READS = ['get_overview', 'get_schedule', 'get_standings', 'get_teams'];

describe('agreement gate from the shell snapshot', () => {
  for (const [label, snapshot, shows] of [
    ['the current version lets the user in', { agreement_accepted_version: 'v1.1' }, 'layout'],
    ['an older version asks again', { agreement_accepted_version: 'v1.0' }, 'modal'],
    ['an empty store file asks', {}, 'modal'],
  ]) {
    it(`${label} without asking the store file`, async () => {
      // The store file would say the opposite: the page must go by the snapshot alone.
      const stored = shows === 'layout' ? 'v1.0' : 'v1.1';
      const { page, context, errors } = await suite.open({ snapshot, answers: { 'shell:store.get': stored } });
      if (shows === 'layout') await page.locator('aside').waitFor();
      else await modal(page).waitFor();
      assert.equal(await page.locator('aside').count(), shows === 'layout' ? 1 : 0);
      assert.deepEqual(await calls(page, 'shell:store.get'), []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('without a snapshot the gate asks the store file, as before', async () => {
    const { page, context } = await suite.open({});
    await page.locator('aside').waitFor();
    assert.deepEqual((await calls(page, 'shell:store.get')).map((c) => c.args), [{ key: 'agreement_accepted_version' }]);
    await context.close();
  });
});

describe('first screen reads', () => {
  for (const path of ['/', '/overview']) {
    it(`${path}: the overview's reads leave before the first render, each once`, async () => {
      const { page, context } = await suite.open({
        path,
        clock: 'paused',
        snapshot: { agreement_accepted_version: 'v1.1' },
        answers: { get_overview: overviewWithLive(1), get_standings: [] },
      });
      await page.getByTestId('content').waitFor();
      await page.getByText('墨西哥').first().waitFor();
      for (const cmd of FIRST_READS) {
        const sent = await calls(page, cmd);
        assert.ok(sent.length > 0, `${cmd} was never sent`);
        assert.equal(sent[0].rendered, false, `${cmd} waited for the first render`);
      }
      // The page and the layout's live count share one early overview; schedule and standings are read once.
      const counts = Object.fromEntries(await Promise.all(FIRST_READS.slice(0, 3).map(async (c) => [c, (await calls(page, c)).length])));
      assert.deepEqual(counts, { get_overview: 1, get_schedule: 1, get_standings: 1 });
      await context.close();
    });
  }

  it('another first route sends none of them early', async () => {
    const { page, context } = await suite.open({ path: '/standings', answers: { get_standings: [] } });
    await page.getByTestId('content').waitFor();
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'get_standings'));
    assert.deepEqual((await calls(page, 'get_schedule')).filter((c) => !c.rendered), []);
    assert.equal((await calls(page, 'get_standings'))[0].rendered, true);
    await context.close();
  });

  it('the first screen fetches only its own chunks', async () => {
    const { page, context, requests } = await suite.open({ snapshot: { agreement_accepted_version: 'v1.1' } });
    await page.locator('aside').waitFor();
    await page.getByTestId('content').waitFor();
    await page.getByTestId('countdown-panel').waitFor();
    const scripts = requests.filter((p) => p.endsWith('.js'));
    for (const late of ['antd-vendor', 'antd-routes-vendor', 'widgetRuntime', 'markdown-vendor', 'AnalysisPage', 'AgreementModal', 'UpdateDialog']) {
      assert.equal(scripts.filter((p) => p.includes(late)).length, 0, `${late} loaded on the first screen`);
    }
    // The first screen draws its own widgets: nothing of the widget library is on it.
    assert.equal(await page.locator('[class*="ant-"]').count(), 0);
    // The route that renders Markdown brings its stack and the widget library along.
    const markdown = page.waitForRequest(/markdown-vendor/);
    const widgets = page.waitForRequest(/antd-vendor/);
    await page.locator('aside nav button', { hasText: 'AI 分析' }).click();
    await Promise.all([markdown, widgets]);
    await context.close();
  });
});

describe('ticker entry', () => {
  it('renders the bar from its own page without the widget library', async () => {
    const { page, context, errors, requests } = await suite.open({
      path: '/ticker.html#ticker',
      viewport: { width: 280, height: 44 },
      label: 'ticker',
      answers: { get_overview: overviewWithLive(2) },
    });
    await page.getByTestId('ticker-content').filter({ hasText: '墨西哥 1-0 南非+1' }).waitFor();
    const bar = await page.getByTestId('ticker-bar').boundingBox();
    assert.deepEqual([bar.width, bar.height], [280, 44]);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(10, 15, 13)');
    const scripts = requests.filter((p) => p.endsWith('.js'));
    assert.ok(scripts.length > 0);
    assert.deepEqual(scripts.filter((p) => /antd|react-vendor|router-vendor|markdown/.test(p)), []);
    assert.equal(await page.locator('[class*="ant-"]').count(), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
