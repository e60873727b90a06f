import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup } from '@testing-library/react';
import { makeMatch } from '../test/fixtures';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { startFirstRouteReads, earlyOr, dropEarlyReads, EARLY_READ_MAX_AGE_MS } = await import('./earlyReads');
const { scoreApi } = await import('./commands');
const { OverviewPage } = await import('../pages/live/overview/OverviewPage');
const { useLiveCount } = await import('../layout/useLiveCount');
const { renderPage } = await import('../pages/live/renderPage');

const READS = ['get_overview', 'get_schedule', 'get_standings', 'get_teams'];
const countsOf = () => Object.fromEntries(READS.map((cmd) => [cmd, native.callsOf(cmd).length]));

function LiveCount() {
  return <span data-testid="live-count">{useLiveCount()}</span>;
}

beforeEach(() => {
  native.reset();
  dropEarlyReads();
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
