import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { startStaticServer } from './server.mjs';
import { installDouble } from './double.mjs';
import { overviewWithLive, TEAMS, MATCHES } from './fixtures.mjs';

// TERRACE_UI_DIST points the tests at another build of the page (one of several side by side).
const DIST = process.env.TERRACE_UI_DIST ?? path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../dist');
const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';
const ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** 2026-06-12 04:00:00 in Beijing. */
export const START = new Date('2026-06-11T20:00:00Z');

export function defaultAnswers() {
  return {
    'shell:store.get': 'v1.1',
    'shell:store.set': null,
    'shell:store.save': null,
    'shell:window.is_maximized': false,
    'shell:window.minimize': null,
    'shell:window.toggle_maximize': null,
    'shell:window.close': null,
    'shell:window.start_dragging': null,
    get_overview: overviewWithLive(0),
    get_teams: TEAMS,
    get_schedule: MATCHES,
    reload_schedule: null,
  };
}

/** One browser for a test file; each test gets a fresh profile-less context. */
export async function startSuite() {
  if (!existsSync(path.join(DIST, 'index.html'))) {
    throw new Error(`no production build in ${DIST}: run "npm run build" first`);
  }
  const server = await startStaticServer(DIST);
  // Each launch runs on a fresh temporary profile of its own.
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGS });

  /**
   * `settings` gives the page a store file that keeps its contents for the
   * whole test: `settings.loaded` is what the page has set, `settings.saved`
   * what it has saved to disk.
   */
  /**
   * `clock: 'paused'` stops the page clock at START before the page loads, so
   * that a busy machine cannot move time on while the page starts.
   */
  async function open({ path: route = '/', answers = {}, viewport = { width: 1330, height: 830 }, clock = true, timezoneId = 'Europe/Berlin', colorScheme, reducedMotion, label = 'main', settings, snapshot, flags } = {}) {
    const context = await browser.newContext({ viewport, timezoneId, colorScheme, reducedMotion, locale: 'zh-CN' });
    const page = await context.newPage();
    if (settings) {
      settings.loaded = { ...settings.saved };
      await page.exposeFunction('__settingsFile', (cmd, args) => {
        if (cmd === 'shell:store.get') return settings.loaded[args.key] ?? null;
        if (cmd === 'shell:store.set') settings.loaded[args.key] = args.value;
        if (cmd === 'shell:store.save') settings.saved = { ...settings.loaded };
        return null;
      });
    }
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const requests = [];
    page.on('request', (r) => requests.push(new URL(r.url()).pathname));
    // Flag images come from a remote service; keep the tests offline. `flags`
    // answers them instead (a route handler), e.g. to refuse the connection.
    await page.route(/\/w40\/.*\.png$/, flags ?? ((r) => r.fulfill({ status: 404, body: '' })));
    if (clock === 'paused') {
      await page.clock.install({ time: START.getTime() - 1000 });
      await page.clock.pauseAt(START);
    } else if (clock) {
      await page.clock.install({ time: START });
    }
    await installDouble(page, { ...defaultAnswers(), ...answers }, label, snapshot);
    await page.goto(server.url + route);
    return { page, context, errors, requests, url: server.url };
  }

  async function stop() {
    await browser.close();
    await server.close();
  }

  return { open, stop, url: server.url };
}

export const calls = (page, cmd) => page.evaluate((c) => window.__calls.filter((x) => x.cmd === c), cmd);
export const setAnswer = (page, cmd, value) =>
  page.evaluate(([c, v]) => (window.__answers[c] = v), [cmd, value]);
export const emit = (page, event, payload) => page.evaluate(([e, p]) => window.__emit(e, p), [event, payload]);
