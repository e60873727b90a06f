import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, screen } from '@testing-library/react';
import { makeMatch } from '../test/fixtures';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { startFirstRouteReads, earlyOr, dropEarlyReads, EARLY_READ_MAX_AGE_MS } = await import('./earlyReads');
const { scoreApi } = await import('./commands');
const { OverviewPage } = await import('../pages/live/overview/OverviewPage');
const { useLiveCount } = await import('../layout/useLiveCount');
const { renderPage } = await import('../pages/live/renderPage');
const { watchScheduleOutcome, resetScheduleOutcome } = await import('./scheduleOutcome');

const READS = ['get_overview', 'get_schedule', 'get_standings', 'get_teams'];
const countsOf = () => Object.fromEntries(READS.map((cmd) => [cmd, native.callsOf(cmd).length]));

function LiveCount() {
  return <span data-testid="live-count">{useLiveCount()}</span>;
}

beforeEach(() => {
  native.reset();
  dropEarlyReads();
  resetScheduleOutcome();
  native.handle('get_overview', () => ({ live: [makeMatch({ id: 1, status: 'LIVE' })], today: [], nextMatch: null }));
  native.handle('get_schedule', () => [makeMatch({ id: 1 })]);
  native.handle('get_standings', () => []);
  native.handle('get_teams', () => []);
  native.handle('get_favorites', () => []);
});
afterEach(() => vi.useRealTimers());

describe('first route reads', () => {
  it.each([
    ['/', true],
    ['/overview', true],
    ['/overview/', true],
    ['/scores', false],
    ['/analysis', false],
  ])('%s sends the overview reads at once: %s', (path, sent) => {
    startFirstRouteReads(path);
    expect(countsOf()).toEqual(Object.fromEntries(READS.map((cmd) => [cmd, sent ? 1 : 0])));
  });

  // The overview page with the layout's live count, mounted as the first screen:
  // early reads must not add a single call to what the mount asks for itself.
  async function mountFirstScreen() {
    renderPage(
      <>
        <LiveCount />
        <OverviewPage />
      </>,
    );
    await act(async () => {});
    return countsOf();
  }

  it('does not ask anything twice once the first screen mounts', async () => {
    const without = await mountFirstScreen();
    native.reset();
    native.handle('get_overview', () => ({ live: [], today: [], nextMatch: null }));
    for (const cmd of ['get_schedule', 'get_standings', 'get_teams', 'get_favorites']) native.handle(cmd, () => []);
    cleanup();
    startFirstRouteReads('/');
    const early = await mountFirstScreen();
    for (const cmd of READS) expect(early[cmd], cmd).toBeLessThanOrEqual(without[cmd]);
    // The layout and the page share one overview answer.
    expect(early.get_overview).toBe(1);
    expect(without.get_overview).toBe(2);
  });

  it('hands an answer to as many readers as it was sent for, then reads afresh', async () => {
    startFirstRouteReads('/');
    const first = earlyOr('get_overview', () => scoreApi.getOverview());
    const second = earlyOr('get_overview', () => scoreApi.getOverview());
    expect(second).toBe(first);
    expect(native.callsOf('get_overview')).toHaveLength(1);
    await earlyOr('get_overview', () => scoreApi.getOverview());
    expect(native.callsOf('get_overview')).toHaveLength(2);
  });

  it('reads afresh when the early answer has waited too long', async () => {
    vi.useFakeTimers();
    startFirstRouteReads('/');
    vi.advanceTimersByTime(EARLY_READ_MAX_AGE_MS + 1);
    expect(await earlyOr('get_schedule', () => Promise.resolve('fresh'))).toBe('fresh');
    // The stale answer is gone for good, not kept for a later reader.
    expect(await earlyOr('get_schedule', () => Promise.resolve('again'))).toBe('again');
  });

  it('passes a failed early read to its reader', async () => {
    native.handle('get_standings', () => {
      throw { code: 'DATABASE_ERROR', message: 'locked' };
    });
    startFirstRouteReads('/overview');
    await expect(earlyOr('get_standings', () => Promise.resolve([]))).rejects.toEqual({ code: 'DATABASE_ERROR', message: 'locked' });
  });
});

describe('an import that ends around the first screen', () => {
  const TEAMS = [
    { code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' },
    { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  ];
  const featured = () => screen.getByTestId('featured-match').textContent ?? '';
  // What the import writes: the team names, and the match it makes live.
  const importFinishes = () => {
    native.handle('get_teams', () => TEAMS);
    native.handle('get_overview', () => ({ live: [makeMatch({ id: 1, status: 'LIVE', homeScore: 3, awayScore: 0 })], today: [], nextMatch: null }));
  };

  beforeEach(() => {
    native.handle('get_overview', () => ({ live: [], today: [], nextMatch: makeMatch({ id: 1 }) }));
    native.handle('get_schedule_outcome', () => null);
  });

  // The page script follows the outcome and sends the reads before React renders (main.tsx).
  async function loadPage() {
    watchScheduleOutcome();
    startFirstRouteReads('/');
    await act(async () => {});
  }

  it.each([
    ['as an event, while the early reads wait for the first mount', 'event'],
    ['before the page listened, learnt from the core', 'core'],
  ])('ends %s: the first screen shows the new data, not the held answers', async (_label, how) => {
    if (how === 'core') native.holdListens();
    await loadPage();
    importFinishes();
    if (how === 'event') native.emit('schedule-ready', null, 1);
    else {
      native.handle('get_schedule_outcome', () => ({ seq: 1, event: 'schedule-ready', payload: null }));
      native.releaseListens();
    }
    renderPage(<OverviewPage />);
    await act(async () => {});
    await vi.waitFor(() => expect(featured()).toContain('墨西哥'));
    expect(featured()).toContain('3 - 0');
    expect(featured()).not.toContain('MEX');
  });

  it('ends after the first mount: the overview and the team names are read again', async () => {
    await loadPage();
    renderPage(<OverviewPage />);
    await act(async () => {});
    expect(featured()).toContain('MEX');
    const before = countsOf();
    importFinishes();
    await act(async () => native.emit('schedule-ready', null, 1));
    await vi.waitFor(() => expect(featured()).toContain('墨西哥'));
    expect(featured()).toContain('3 - 0');
    expect(countsOf().get_overview).toBe(before.get_overview + 1);
    expect(countsOf().get_teams).toBe(before.get_teams + 1);
  });

  it('reads nothing again for a failed import or an outcome it already knew', async () => {
    native.outcomes = { schedule: { seq: 4, event: 'schedule-ready', payload: null } };
    native.handle('get_schedule_outcome', () => ({ seq: 4, event: 'schedule-ready', payload: null }));
    await loadPage();
    renderPage(<OverviewPage />);
    await act(async () => {});
    const before = countsOf();
    await act(async () => native.emit('schedule-ready', null, 4));
    await act(async () => native.emit('schedule-error', 'offline', 5));
    expect(countsOf()).toEqual(before);
  });
});