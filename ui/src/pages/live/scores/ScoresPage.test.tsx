import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, within } from '@testing-library/react';
import type { Match } from '../../../api/types';
import { makeMatch } from '../../../test/fixtures';
import { useSpoilerStore } from '../../../stores/spoilerStore';

vi.mock('../../../bridge/native', () => import('../../../test/nativeDouble'));
const { native } = await import('../../../test/nativeDouble');
const { ScoresPage } = await import('./ScoresPage');
const { renderPage } = await import('../renderPage');

const flush = () => act(async () => {});
const STATUSES: Match['status'][] = ['LIVE', 'FINISHED', 'SCHEDULED', 'POSTPONED'];
const MATCHES = STATUSES.map((status, i) => makeMatch({ id: i + 1, status, venue: `V${i + 1}` }));
const shownVenues = () =>
  within(screen.getByTestId('score-cards'))
    .getAllByRole('button')
    .map((card) => card.textContent?.match(/V\d/)?.[0]);

beforeEach(() => {
  native.reset();
  vi.useFakeTimers();
  // An hour after the fixtures' kickoff, 2026-06-12T19:00:00Z.
  vi.setSystemTime(new Date('2026-06-12T20:00:00Z'));
  useSpoilerStore.setState({ spoilerFree: false });
  native.handle('get_teams', () => []);
  native.handle('get_schedule', () => MATCHES);
});
afterEach(() => vi.useRealTimers());

describe('ScoresPage', () => {
  it('asks for fresh scores before reading the schedule, every 30 s', async () => {
    native.handle('refresh_scores', () => 0);
    renderPage(<ScoresPage />);
    await flush();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    // The team names and the import's latest outcome are read once beside the scores.
    const order = native.calls.map((c) => c.cmd).filter((c) => c !== 'get_teams' && c !== 'get_schedule_outcome');
    expect(order).toEqual(['refresh_scores', 'get_schedule', 'refresh_scores', 'get_schedule']);
  });

  it('still reads the schedule when the refresh fails', async () => {
    native.handle('refresh_scores', () => {
      throw { code: 'INTERNAL', message: 'football-data 返回 429 Too Many Requests（token 无效或限流？）' };
    });
    renderPage(<ScoresPage />);
    await flush();
    expect(shownVenues()).toEqual(['V1', 'V2', 'V3', 'V4']);
  });

  it.each([
    ['全部 4', ['V1', 'V2', 'V3', 'V4']],
    ['进行中 1', ['V1']],
    ['已结束 1', ['V2']],
    ['未开始 1', ['V3']],
  ])('the tab "%s" shows its matches; a postponed one only under all', async (tab, venues) => {
    native.handle('refresh_scores', () => 0);
    renderPage(<ScoresPage />);
    await flush();
    fireEvent.click(screen.getByRole('tab', { name: tab }));
    expect(screen.getByRole('tab', { name: tab }).getAttribute('aria-selected')).toBe('true');
    expect(shownVenues()).toEqual(venues);
  });

  it('marks the live tab with a pulsing dot while another tab is chosen', async () => {
    native.handle('refresh_scores', () => 0);
    renderPage(<ScoresPage />);
    await flush();
    const liveTab = () => screen.getByRole('tab', { name: '进行中 1' });
    expect(liveTab().querySelector('.live-dot')).not.toBeNull();
    fireEvent.click(liveTab());
    expect(liveTab().querySelector('.live-dot')).toBeNull();
  });

  it('keeps the list when a later read fails, and says when a tab is empty', async () => {
    native.handle('refresh_scores', () => 0);
    renderPage(<ScoresPage />);
    await flush();
    native.handle('get_schedule', () => {
      throw { code: 'DATABASE_ERROR', message: 'locked' };
    });
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(screen.getByRole('tab', { name: '全部 4' })).toBeTruthy();
    native.handle('get_schedule', () => [MATCHES[0]]);
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    fireEvent.click(screen.getByRole('tab', { name: '已结束 0' }));
    expect(screen.getByText('该状态下暂无比赛')).toBeTruthy();
  });

  it('does not count or mark a row stored live long after its kickoff as live', async () => {
    // Yesterday's match, still stored live with the last score its refresh wrote.
    const stale = makeMatch({ id: 9, status: 'LIVE', homeScore: 2, awayScore: 2, venue: 'V9', utcKickoff: '2026-06-11T19:00:00Z' });
    native.handle('refresh_scores', () => 0);
    native.handle('get_schedule', () => [...MATCHES, stale]);
    renderPage(<ScoresPage />);
    await flush();
    const card = () => screen.getAllByRole('button').find((b) => b.textContent?.includes('V9'))!;
    expect(card().textContent).toMatch(/V9.*2.*2/);
    expect(card().textContent).not.toMatch(/LIVE|完场|未开始/);
    fireEvent.click(screen.getByRole('tab', { name: '进行中 1' }));
    expect(shownVenues()).toEqual(['V1']);
    for (const tab of ['已结束 1', '未开始 1']) {
      fireEvent.click(screen.getByRole('tab', { name: tab }));
      expect(shownVenues()).not.toContain('V9');
    }
    fireEvent.click(screen.getByRole('tab', { name: '全部 5' }));
    expect(shownVenues()).toContain('V9');

    // Left open, the page drops today's live match too once 200 minutes have passed.
    await act(() => vi.advanceTimersByTimeAsync(150 * 60_000));
    expect(screen.getByRole('tab', { name: '进行中 0' })).toBeTruthy();
    expect(screen.queryByText('LIVE')).toBeNull();
  });

  it('opens the analysis of a clicked card', async () => {
    native.handle('refresh_scores', () => 0);
    renderPage(<ScoresPage />);
    await flush();
    fireEvent.click(screen.getAllByTitle('查看 AI 分析')[2]);
    expect(screen.getByTestId('destination').textContent).toBe('/analysis {"matchId":3}');
  });
});
