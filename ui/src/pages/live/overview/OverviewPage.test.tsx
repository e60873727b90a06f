import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, within } from '@testing-library/react';
import { message } from 'antd';
import type { GroupStanding, Match, Overview } from '../../../api/types';
import { makeMatch } from '../../../test/fixtures';
import { useFavoritesStore } from '../../../stores/favoritesStore';
import { useSpoilerStore } from '../../../stores/spoilerStore';

vi.mock('../../../bridge/native', () => import('../../../test/nativeDouble'));
const { native } = await import('../../../test/nativeDouble');
const { OverviewPage } = await import('./OverviewPage');
const { renderPage } = await import('../renderPage');
const { toastsSettled } = await import('../../../widgets/toast');

const NOW = Date.parse('2026-06-11T20:00:00Z');
const LIVE = makeMatch({ id: 1, status: 'LIVE', homeScore: 1, awayScore: 0 });
const NEXT = makeMatch({ id: 2, home: 'ARG', away: 'ENG', group: 'J', utcKickoff: '2026-06-11T20:01:30Z', beijingKickoff: '2026-06-12 04:01' });
const STANDINGS: GroupStanding[] = [
  { group: 'A', rows: [] },
  { group: 'J', rows: [{ teamCode: 'ARG', played: 1, win: 1, draw: 0, loss: 0, gf: 2, ga: 0, gd: 2, points: 3 }] },
];
const TEAMS = [
  { code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' },
  { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'J' },
  { code: 'ENG', nameZh: '英格兰', nameEn: 'England', group: 'L' },
];

const flush = () => act(async () => {});

function answer({ overview, schedule = [LIVE, NEXT], standings = STANDINGS, favorites = [] }: {
  overview: Overview;
  schedule?: Match[];
  standings?: GroupStanding[] | Error;
  favorites?: string[];
}) {
  native.handle('get_overview', () => overview);
  native.handle('get_schedule', () => schedule);
  native.handle('get_standings', () => {
    if (standings instanceof Error) throw { code: 'DATABASE_ERROR', message: standings.message };
    return standings;
  });
  native.handle('get_teams', () => TEAMS);
  native.handle('get_favorites', () => favorites);
}

beforeEach(() => {
  native.reset();
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  useSpoilerStore.setState({ spoilerFree: false });
  useFavoritesStore.setState({ codes: new Set() });
});
afterEach(() => vi.useRealTimers());

describe('OverviewPage', () => {
  it('features the live match while the countdown still runs to the next one, down to "即将开始"', async () => {
    answer({ overview: { live: [LIVE], today: [LIVE], nextMatch: NEXT } });
    renderPage(<OverviewPage />);
    await flush();
    const featured = screen.getByTestId('featured-match');
    expect(featured.textContent).toContain('LIVE · 进行中');
    expect(within(featured).getByTestId('featured-score').textContent).toBe('1 - 0');
    expect(screen.getByTestId('countdown').textContent).toBe('00 : 01 : 30');
    expect(screen.getByTestId('countdown-kickoff').textContent).toBe('距开赛（北京时间 2026-06-12 04:01）');
    // The countdown turns half a second after each second.
    await act(() => vi.advanceTimersByTimeAsync(89_500));
    expect(screen.getByTestId('countdown').textContent).toBe('00 : 00 : 01');
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByTestId('countdown').textContent).toBe('即将开始');
    expect(screen.getByText('J 组形势')).toBeTruthy();
  });

  it('hides the featured score in spoiler-free mode and opens the analysis on a click', async () => {
    useSpoilerStore.setState({ spoilerFree: true });
    answer({ overview: { live: [LIVE], today: [], nextMatch: null } });
    renderPage(<OverviewPage />);
    await flush();
    expect(screen.getByTestId('featured-score').textContent).toBe('VS');
    fireEvent.keyDown(screen.getByTestId('featured-match'), { key: 'Enter' });
    expect(screen.getByTestId('destination').textContent).toBe('/analysis {"matchId":1}');
  });

  it('says so when nothing is on or ahead, today is empty and no group has a table', async () => {
    answer({ overview: { live: [], today: [], nextMatch: null }, standings: new Error('locked') });
    renderPage(<OverviewPage />);
    await flush();
    for (const text of ['暂无进行中或即将开始的比赛', '暂无即将开始的比赛', '今日（北京时间）暂无赛事', '积分数据待小组赛开始', '小组形势', '还没有关注球队，去「球队」页加星标～']) {
      expect(screen.getByText(text)).toBeTruthy();
    }
  });

  it('keeps the whole page when a later overview read fails', async () => {
    answer({ overview: { live: [], today: [], nextMatch: NEXT } });
    renderPage(<OverviewPage />);
    await flush();
    native.handle('get_overview', () => {
      throw { code: 'DATABASE_ERROR', message: 'locked' };
    });
    native.handle('get_standings', () => []);
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(native.callsOf('get_overview')).toHaveLength(2);
    expect(screen.getByText('下一场关注', { exact: false })).toBeTruthy();
    expect(screen.getByText('J 组形势')).toBeTruthy();
  });

  it('shows a spinner only until the first answer', async () => {
    native.handle('get_overview', () => new Promise(() => {}));
    renderPage(<OverviewPage />);
    expect(screen.getByTestId('page-spinner')).toBeTruthy();
    expect(screen.queryByText(/下一场倒计时/)).toBeNull();
  });

  it('lists followed teams in the order the core gave, each with its match line', async () => {
    answer({ overview: { live: [LIVE], today: [], nextMatch: NEXT }, favorites: ['rsa', 'ARG', 'XYZ'] });
    renderPage(<OverviewPage />);
    await flush();
    const rows = within(screen.getByTestId('favorite-teams')).getAllByRole('listitem');
    expect(rows.map((r) => r.textContent)).toEqual(['南非进行中 1-0 vs 墨西哥', '阿根廷04:01 vs 英格兰', 'XYZ—']);
  });

  it('shows today\'s row still stored live hours after its kickoff with its score and no live mark', async () => {
    // The core leaves such a row out of `live` but keeps it in `today`.
    const stale = makeMatch({ id: 3, status: 'LIVE', homeScore: 2, awayScore: 2, utcKickoff: '2026-06-11T15:00:00Z', beijingKickoff: '2026-06-11 23:00', venue: '' });
    answer({ overview: { live: [], today: [stale], nextMatch: NEXT }, schedule: [stale, NEXT], favorites: ['RSA'] });
    renderPage(<OverviewPage />);
    await flush();
    const today = screen.getByTestId('today-section');
    expect(today.textContent).toMatch(/墨西哥2南非2/);
    expect(today.textContent).not.toContain('LIVE');
    expect(screen.getByTestId('featured-match').textContent).not.toContain('进行中');
    const rows = within(screen.getByTestId('favorite-teams')).getAllByRole('listitem');
    expect(rows.map((r) => r.textContent)).toEqual(['南非23:00 2-2 vs 墨西哥']);
  });

  it('reports a failed switch of the floating strip', async () => {
    const error = vi.spyOn(message, 'error').mockImplementation(() => (() => {}) as never);
    answer({ overview: { live: [], today: [], nextMatch: null } });
    native.handle('toggle_ticker', () => {
      throw { code: 'INTERNAL', message: '窗口不可用' };
    });
    renderPage(<OverviewPage />);
    await flush();
    fireEvent.click(screen.getByText('悬浮比分条', { exact: false }));
    await flush();
    await act(() => toastsSettled());
    expect(error).toHaveBeenCalledWith('悬浮条切换失败：窗口不可用');
  });

  it('refetches on "schedule-ready" and goes to the schedule and the teams', async () => {
    answer({ overview: { live: [], today: [], nextMatch: null } });
    renderPage(<OverviewPage />);
    await flush();
    await act(async () => native.emit('schedule-ready'));
    expect(native.callsOf('get_overview')).toHaveLength(2);
    expect(native.callsOf('get_teams')).toHaveLength(2);
    fireEvent.click(screen.getByText('添加关注', { exact: false }));
    expect(screen.getByTestId('destination').textContent).toBe('/teams null');
  });
});
