import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { startSuite } from './harness.mjs';
import { liveAnswers } from './liveFixtures.mjs';

let suite;
before(async () => (suite = await startSuite()));
after(() => suite.stop());

const PERIOD_MS = 1100;
const PERIOD_STEPS = 3;
const SAMPLE_MS = 25;
/** How far a step may move to be drawn with a clock turn. */
const SHARE_MS = 180;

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

/** The markers' opacities and the per-second texts every SAMPLE_MS of page time for `ms`. */
async function watch(page, ms) {
  const sample = () =>
    page.evaluate(() => ({
      markers: [...document.querySelectorAll('.live-dot')].map((d) => Number(getComputedStyle(d).opacity).toFixed(3)),
      clock: document.querySelector('[data-testid="beijing-clock"]').textContent,
      countdown: document.querySelector('[data-testid="countdown"]')?.textContent,
    }));
  const seen = [await sample()];
  for (let t = 0; t < ms; t += SAMPLE_MS) {
    await page.clock.runFor(SAMPLE_MS);
    seen.push(await sample());
  }
  return seen;
}

/** The values a series went through, each run of repeats taken once. */
const changes = (values) => values.filter((v, i) => i === 0 || v !== values[i - 1]);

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
  it('pulses every marker together in a few steps per period, sharing the clock\'s passes, and stops under reduced motion', async () => {
    const { page, context, errors } = await openLiveScores();
    const seen = await watch(page, PERIOD_MS * 10);
    assert.equal(seen[0].markers.length, 2);
    for (const { markers } of seen) assert.equal(new Set(markers).size, 1, `markers out of step: ${markers}`);
    // Ten periods seen from wherever the pulse stood: the cycle over and over, three steps each.
    const cycle = ['0.999', '0.675', '0.350'];
    const values = changes(seen.map((s) => s.markers[0]));
    const fits = (start) => values.every((v, i) => v === cycle[(start + i) % PERIOD_STEPS]);
    assert.ok(cycle.some((_, start) => fits(start)), `not the pulse's cycle: ${values}`);
    assert.ok(Math.abs(values.length - 1 - PERIOD_STEPS * 10) <= 1, `${values.length - 1} steps in ten periods`);
    // A step due near a clock turn is drawn with it; every other step stays clear of the turns.
    const changedAt = (value) => seen.flatMap((s, i) => (i > 0 && value(s) !== value(seen[i - 1]) ? [i] : []));
    const turns = changedAt((s) => s.clock);
    const steps = changedAt((s) => s.markers[0]);
    const fromTurn = (i) => SAMPLE_MS * Math.min(...turns.map((t) => Math.abs(t - i)));
    assert.ok(steps.filter((i) => fromTurn(i) === 0).length >= 5, `steps at ${steps}, clock turns at ${turns}`);
    for (const i of steps) assert.ok(fromTurn(i) === 0 || fromTurn(i) > SHARE_MS - SAMPLE_MS, `a step ${fromTurn(i)} ms from a clock turn: steps at ${steps}, clock turns at ${turns}`);
    assert.deepEqual(await endlessAnimations(page), []);

    // The desktop asks for less motion while the page is open.
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await settled(async () => (await markerOpacities(page)).every((o) => o === '1.000'));
    const still = await watch(page, PERIOD_MS * 2);
    assert.deepEqual(new Set(still.flatMap((s) => s.markers)), new Set(['1.000']));
    assert.notEqual(still.at(-1).clock, still[0].clock, 'the clock stopped with the pulse');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('stays fully opaque when the page starts with reduced motion', async () => {
    const { page, context } = await openLiveScores({ reducedMotion: 'reduce' });
    const still = await watch(page, PERIOD_MS * 2);
    assert.deepEqual(new Set(still.flatMap((s) => s.markers)), new Set(['1.000']));
    assert.deepEqual(await endlessAnimations(page), []);
    await context.close();
  });

  it('turns the clock and the countdown half a second apart, never in one drawing pass', async () => {
    const { page, context } = await openLiveScores();
    await page.locator('nav button', { hasText: '今日概览' }).first().click();
    await page.getByTestId('countdown').waitFor();
    const seen = await watch(page, 4000);
    const turns = (key) => seen.flatMap((s, i) => (i > 0 && s[key] !== seen[i - 1][key] ? [i] : []));
    const clock = turns('clock');
    const countdown = turns('countdown');
    assert.ok(clock.length >= 3 && countdown.length >= 3, `clock turned at ${clock}, countdown at ${countdown}`);
    for (const i of clock) assert.ok(!countdown.includes(i), `both turned at sample ${i}`);
    // Each countdown turn comes half a second (20 samples) after a clock turn.
    for (const i of countdown) assert.ok(clock.includes(i - 500 / SAMPLE_MS), `countdown turned at ${i}, clock at ${clock}`);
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
