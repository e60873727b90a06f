import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, within } from '@testing-library/react';
import { makeMatch } from '../../../test/fixtures';
import { useSpoilerStore } from '../../../stores/spoilerStore';

vi.mock('../../../bridge/native', () => import('../../../test/nativeDouble'));
const { native } = await import('../../../test/nativeDouble');
const { SchedulePage } = await import('./SchedulePage');
const { renderPage } = await import('../renderPage');

const flush = () => act(async () => {});
const MATCHES = [
  makeMatch({ id: 1, status: 'LIVE', homeScore: 1, awayScore: 0 }),
  makeMatch({ id: 2, status: 'FINISHED', homeScore: 2, awayScore: 1, group: 'B', home: 'ARG', away: 'ENG', venue: 'MetLife Stadium' }),
  makeMatch({ id: 3, group: '', stage: 'final', home: 'W101', away: 'W102', beijingKickoff: '2026-07-20 03:00' }),
  makeMatch({ id: 4, group: '', stage: 'semi', home: 'W97', away: 'W98', beijingKickoff: 'TBD' }),
];
const TEAMS = [
  { code: 'MEX', nameZh: '墨西哥', nameEn: 'Mexico', group: 'A' },
  { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'B' },
  { code: 'ENG', nameZh: '英格兰', nameEn: 'England', group: 'B' },
];
const scores = () => screen.getAllByTestId('schedule-score').map((c) => c.textContent);
const count = () => screen.getByTestId('schedule-count').textContent;

beforeEach(() => {
  native.reset();
  vi.useFakeTimers();
  // An hour after the fixtures' kickoff, 2026-06-12T19:00:00Z.
  vi.setSystemTime(new Date('2026-06-12T20:00:00Z'));
  useSpoilerStore.setState({ spoilerFree: false });
  native.handle('get_teams', () => TEAMS);
  native.handle('get_schedule', () => MATCHES);
});
afterEach(() => vi.useRealTimers());

describe('SchedulePage', () => {
  it('shows scores, and in spoiler-free mode "··" for a result and the kickoff time for a live match', async () => {
    renderPage(<SchedulePage />);
    await flush();
    expect(scores()).toEqual(['1 - 0LIVE', '2 - 1完场', '03:00', 'VS']);
    fireEvent.click(screen.getByRole('button', { name: /防剧透/ }));
    expect(useSpoilerStore.getState().spoilerFree).toBe(true);
    expect(scores()).toEqual(['03:00', '··', '03:00', 'VS']);
  });

  it('shows a row stored live long after its kickoff with its time and stored score, not as live', async () => {
    native.handle('get_schedule', () => [makeMatch({ id: 9, status: 'LIVE', homeScore: 2, awayScore: 2, utcKickoff: '2026-06-11T19:00:00Z', beijingKickoff: '2026-06-12 03:00' })]);
    renderPage(<SchedulePage />);
    await flush();
    const row = () => within(screen.getByTestId('schedule-table')).getAllByRole('row')[1] as HTMLTableRowElement;
    expect(row().cells[0].textContent).toBe('03:002026-06-12');
    expect(scores()).toEqual(['2 - 2']);
    fireEvent.click(screen.getByRole('button', { name: /防剧透/ }));
    expect(scores()).toEqual(['03:00']);
  });

  it('labels rows by group or stage and keeps a kickoff it cannot split', async () => {
    renderPage(<SchedulePage />);
    await flush();
    const rows = within(screen.getByTestId('schedule-table')).getAllByRole("row").slice(1) as HTMLTableRowElement[];
    expect(rows.map((r) => r.cells[1].textContent)).toEqual(['A 组', 'B 组', '决赛', '半决赛']);
    expect(rows[0].cells[0].textContent).toBe('进行中2026-06-13');
    expect(rows[3].cells[0].textContent).toBe('--:--TBD');
    expect(rows[1].cells[2].textContent).toBe('阿根廷');
  });

  it.each([
    ['a Chinese name', '阿根廷', 1],
    ['an English venue word', 'MetLife', 1],
    ['an upper-case code', 'ENG', 1],
    ['a lower-case code', 'eng', 0],
    ['blanks only', '   ', 4],
    ['a placeholder code', 'W10', 1],
  ])('finds by %s', async (_label, keyword, shown) => {
    renderPage(<SchedulePage />);
    await flush();
    fireEvent.change(screen.getByPlaceholderText('搜索球队 / 场馆…'), { target: { value: keyword } });
    expect(count()).toBe(`共 4 场 · 当前显示 ${shown} 场`);
    if (shown === 0) expect(screen.getByText('暂无赛程数据（首次启动会自动联网预载）')).toBeTruthy();
  });

  it('reads the schedule every 30 s and on "schedule-ready", and team names at mount and on "schedule-ready"', async () => {
    renderPage(<SchedulePage />);
    await flush();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    await act(async () => native.emit('schedule-ready'));
    expect(native.callsOf('get_schedule')).toHaveLength(3);
    expect(native.callsOf('get_teams')).toHaveLength(2);
    expect(native.callsOf('get_schedule')[0].args).toEqual({ filter: null });
  });

  it.each([
    ['returned nothing', () => []],
    ['failed', () => Promise.reject('offline')],
  ])('names the rows once "schedule-ready" brings the teams after a first read that %s', async (_label, first) => {
    native.handle('get_teams', first);
    renderPage(<SchedulePage />);
    await flush();
    const homeNames = () =>
      (within(screen.getByTestId('schedule-table')).getAllByRole('row').slice(1) as HTMLTableRowElement[]).map(
        (r) => r.cells[2].textContent,
      );
    expect(homeNames()).toEqual(['MEX', 'ARG', 'W101', 'W97']);
    native.handle('get_teams', () => TEAMS);
    await act(async () => native.emit('schedule-ready'));
    expect(homeNames()).toEqual(['墨西哥', '阿根廷', 'W101', 'W97']);
    fireEvent.change(screen.getByPlaceholderText('搜索球队 / 场馆…'), { target: { value: '墨西哥' } });
    expect(count()).toBe('共 4 场 · 当前显示 1 场');
  });

  it('keeps its rows when a later read fails', async () => {
    renderPage(<SchedulePage />);
    await flush();
    native.handle('get_schedule', () => {
      throw { code: 'DATABASE_ERROR', message: 'locked' };
    });
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(count()).toBe('共 4 场 · 当前显示 4 场');
  });
});
