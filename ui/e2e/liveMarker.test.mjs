import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './harness.mjs';
import { liveAnswers } from './liveFixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const STEP_MS = 183;
const PERIOD_STEPS = 6;

/** The computed opacity of every live marker on the page, to three places. */
const markerOpacities = (page) =>
  page.evaluate(() => [...document.querySelectorAll('.live-dot')].map((d) => Number(getComputedStyle(d).opacity).toFixed(3)));

/** Animations and transitions that would run for ever, by name. */
const endlessAnimations = (page) =>
  page.evaluate(() =>
    document
      .getAnimations()
      .filter((a) => a.effect?.getComputedTiming().iterations === Infinity)
      .map((a) => `${a.animationName ?? a.transitionProperty ?? 'script'} on ${a.effect?.target?.className}`),
  );

/** Waits in real time (the page's clock may be paused) until `condition` holds. */
async function settled(condition, timeoutMs = 10_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) assert.fail('the page never got there');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function stepThroughPeriod(page) {
  const seen = [await markerOpacities(page)];
  for (let i = 0; i < PERIOD_STEPS; i++) {
    await page.clock.runFor(STEP_MS);
    seen.push(await markerOpacities(page));
  }
  return seen;
}

/** The scores page with a match live: the sidebar badge's marker and the live tab's. */
async function openLiveScores({ pause = true, ...options } = {}) {
  const opened = await suite.open({ path: '/scores', answers: liveAnswers(), ...options });
  const { page } = opened;
  await page.getByTestId('live-badge').waitFor();
  await page.getByRole('tab', { name: '进行中 3' }).locator('.live-dot').waitFor();
  // From here on the page's time moves only when the test moves it.
  if (pause) await page.clock.pauseAt(new Date((await page.evaluate(() => Date.now())) + 1000));
  return opened;
}

const ROUTES = [
  ['今日概览', '/overview'], ['赛程', '/schedule'], ['比分', '/scores'], ['积分榜', '/standings'], ['淘汰赛', '/bracket'],
  ['AI 分析', '/analysis'], ['我的预测', '/predict'], ['球队', '/teams'], ['设置', '/settings'], ['关于', '/about'],
];

describe('live marker', () => {
  it('pulses every marker together in a few steps per period, with no endless animation, and stops under reduced motion', async () => {
    const { page, context, errors } = await openLiveScores();
    const period = await stepThroughPeriod(page);
    assert.equal(period[0].length, 2);
    for (const row of period) assert.equal(new Set(row).size, 1, `markers out of step: ${row}`);
    // One period seen from wherever the pulse stood: the cycle, rotated, and back to its start.
    const cycle = ['0.999', '0.838', '0.513', '0.350', '0.513', '0.838'];
    const values = period.map((row) => row[0]);
    const rotations = cycle.map((_, at) => [...cycle.slice(at), ...cycle.slice(0, at), cycle[at]]);
    assert.ok(rotations.some((r) => r.join() === values.join()), `not one period of the pulse: ${values}`);
    assert.deepEqual(await endlessAnimations(page), []);

    // The desktop asks for less motion while the page is open.
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await settled(async () => (await markerOpacities(page)).every((o) => o === '1.000'));
    const still = await stepThroughPeriod(page);
    assert.deepEqual(new Set(still.flat()), new Set(['1.000']));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('stays fully opaque when the page starts with reduced motion', async () => {
    const { page, context } = await openLiveScores({ reducedMotion: 'reduce' });
    const still = await stepThroughPeriod(page);
    assert.deepEqual(new Set(still.flat()), new Set(['1.000']));
    assert.deepEqual(await endlessAnimations(page), []);
    await context.close();
  });

  it('leaves nothing moving for ever on any page, in either theme, once its data is shown', async () => {
    const { page, context, errors } = await openLiveScores({ pause: false });
    for (const theme of ['dark', 'light']) {
      await page.locator(`[data-theme-choice="${theme}"]`).waitFor();
      for (const [label, path] of ROUTES) {
        await page.locator('nav button', { hasText: label }).first().click();
        await page.waitForFunction((p) => location.pathname === p, path);
        // The route's code has arrived and the page has drawn its first state.
        await page.waitForLoadState('networkidle');
        // A spinner may turn while a page's first answer is on its way; none may stay.
        let moving = [];
        await settled(async () => (moving = await endlessAnimations(page)).length === 0).catch(() =>
          assert.fail(`${path} in the ${theme} theme keeps moving: ${moving}`),
        );
      }
      if (theme === 'dark') {
        await page.locator('[data-theme-choice]').click();
        await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
      }
    }
    assert.deepEqual(errors, []);
    await context.close();
  });
});
