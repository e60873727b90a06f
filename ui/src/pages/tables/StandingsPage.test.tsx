import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, within } from '@testing-library/react';
import type { GroupStanding, Standing } from '../../api/types';

vi.mock('../../bridge/native', () => import('../../test/nativeDouble'));
const { native } = await import('../../test/nativeDouble');
const { StandingsPage } = await import('./StandingsPage');
const { useSpoilerStore } = await import('../../stores/spoilerStore');
const { TEAMS, flush, renderPage } = await import('./tablesTestKit');

const row = (teamCode: string, points: number, gd: number): Standing => ({
  teamCode, played: 3, win: 0, draw: points, loss: 3 - points, gf: 4, ga: 4 - gd, gd, points,
});

// The core sends rows already ordered; the page must not reorder them, even by points.
const GROUPS: GroupStanding[] = [
  { group: 'A', rows: [row('MEX', 1, 3), row('RSA', 1, -2), row('KOR', 3, 0), row('CZE', 9, 5)] },
  { group: 'C', rows: [row('ARG', 0, 0)] },
];

const rowOf = (code: string) => document.querySelector(`tr[data-team="${code}"]`) as HTMLElement;

beforeEach(() => {
  native.reset();
  native.handle('get_teams', () => TEAMS);
  useSpoilerStore.setState({ spoilerFree: false });
});

describe('standings page', () => {
  it('spins until the first answer, then shows one table per group in the order given', async () => {
    let answer!: (g: GroupStanding[]) => void;
    native.handle('get_standings', () => new Promise((r) => (answer = r)));
    renderPage('/standings', <StandingsPage />);
    expect(screen.getByTestId('page-spinner')).toBeTruthy();
    await act(async () => answer(GROUPS));
    expect(screen.queryByTestId('page-spinner')).toBeNull();
    expect([...document.querySelectorAll('section[id^="group-"]')].map((s) => s.id)).toEqual(['group-A', 'group-C']);
    expect(screen.getByText('A 组')).toBeTruthy();
    const names = [...document.querySelectorAll('#group-A tbody tr')].map((tr) => within(tr as HTMLElement).getAllByRole('cell')[1].textContent);
    expect(names).toEqual(['墨西哥', '南非', '韩国', '捷克']);
  });

  it('marks the first two green, the third gold and the fourth not at all, whatever the points', async () => {
    native.handle('get_standings', () => GROUPS);
    renderPage('/standings', <StandingsPage />);
    await flush();
    const marks = ['MEX', 'RSA', 'KOR', 'CZE'].map((code) => {
      const tr = rowOf(code);
      const rank = tr.querySelector('[data-rank]') as HTMLElement;
      return [tr.className.match(/qual-\d/)?.[0] ?? null, rank.textContent, rank.style.color];
    });
    expect(marks).toEqual([
      ['qual-1', '1', 'var(--wc-green)'],
      ['qual-1', '2', 'var(--wc-green)'],
      ['qual-2', '3', 'var(--wc-gold)'],
      [null, '4', 'var(--text-secondary)'],
    ]);
  });

  it('signs and colours the goal difference', async () => {
    native.handle('get_standings', () => GROUPS);
    renderPage('/standings', <StandingsPage />);
    await flush();
    const gd = (code: string) => {
      const cell = rowOf(code).querySelector('[data-gd]') as HTMLElement;
      return [cell.textContent, cell.style.color];
    };
    expect([gd('MEX'), gd('RSA'), gd('KOR')]).toEqual([
      ['+3', 'var(--wc-green)'],
      ['-2', 'var(--wc-red)'],
      ['0', 'var(--text-muted)'],
    ]);
  });

  it('shows the empty state after a failed first fetch, and keeps the tables when a later fetch fails', async () => {
    native.handle('get_standings', () => Promise.reject({ code: 'DATABASE_ERROR', message: '数据库错误: x' }));
    renderPage('/standings', <StandingsPage />);
    await flush();
    expect(screen.getByText('暂无积分数据（小组赛开始后自动统计）')).toBeTruthy();
    native.handle('get_standings', () => GROUPS);
    act(() => native.emit('schedule-ready'));
    await flush();
    expect(document.getElementById('group-C')).toBeTruthy();
    native.handle('get_standings', () => Promise.reject('offline'));
    fireEvent.click(screen.getByTitle('30 秒自动刷新 · 点击立即刷新'));
    await flush();
    expect(document.getElementById('group-C')).toBeTruthy();
    expect(native.callsOf('get_standings')).toHaveLength(3);
  });

  it('jumps to a group by bringing its table to the top', async () => {
    native.handle('get_standings', () => GROUPS);
    renderPage('/standings', <StandingsPage />);
    await flush();
    const scrolled: string[] = [];
    const scrollIntoView = vi.fn(function (this: Element) {
      scrolled.push(this.id);
    });
    Element.prototype.scrollIntoView = scrollIntoView;
    fireEvent.click(screen.getByRole('button', { name: 'C' }));
    expect(scrolled).toEqual(['group-C']);
    expect(scrollIntoView).toHaveBeenCalledWith({ behavior: 'smooth', block: 'start' });
  });

  it('ignores the spoiler-free mode', async () => {
    useSpoilerStore.setState({ spoilerFree: true });
    native.handle('get_standings', () => GROUPS);
    renderPage('/standings', <StandingsPage />);
    await flush();
    expect(rowOf('MEX').textContent).toContain('+3');
  });
});
