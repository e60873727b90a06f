import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen } from '@testing-library/react';
import type { Match } from '../../api/types';
import { makeMatch } from '../../test/fixtures';

vi.mock('../../bridge/native', () => import('../../test/nativeDouble'));
const { native } = await import('../../test/nativeDouble');
const { TeamsPage } = await import('./TeamsPage');
const { useFavoritesStore } = await import('../../stores/favoritesStore');
const { TEAMS, flush, renderPage } = await import('./tablesTestKit');

const tile = (code: string) => document.querySelector(`[data-team="${code}"]`) as HTMLElement;
const shownCodes = () => [...document.querySelectorAll('[data-team]')].map((t) => t.getAttribute('data-team'));
const search = (text: string) => fireEvent.change(screen.getByPlaceholderText('搜索球队…'), { target: { value: text } });
const drawer = () => screen.queryByRole('dialog');

async function openPage() {
  renderPage('/teams', <TeamsPage />);
  await flush();
}

beforeEach(() => {
  native.reset();
  native.handle('get_teams', () => TEAMS);
  native.handle('get_favorites', () => ['arg']);
  native.handle('add_favorite', () => null);
  native.handle('remove_favorite', () => true);
  native.handle('get_schedule', () => []);
  useFavoritesStore.setState({ codes: new Set() });
});

describe('teams page', () => {
  it('lists every team in the order given with its group or "待定", and the followed ones starred', async () => {
    await openPage();
    expect(screen.getByText('6 支参赛球队')).toBeTruthy();
    expect(shownCodes()).toEqual(['MEX', 'RSA', 'KOR', 'CZE', 'ARG', 'NZL']);
    expect(tile('ARG').textContent).toContain('J 组');
    expect(tile('NZL').textContent).toContain('待定');
    expect(tile('ARG').querySelector('button')!.getAttribute('title')).toBe('取消关注');
    expect(tile('MEX').querySelector('button')!.getAttribute('title')).toBe('关注');
  });

  it.each([
    ['a lower-case code', 'kor', ['KOR']],
    ['a Chinese name fragment', '西', ['MEX', 'NZL']],
    ['an English fragment in any case', 'SOUTH', ['RSA', 'KOR']],
  ])('finds teams by %s', async (_label, text, codes) => {
    await openPage();
    search(text);
    expect(shownCodes()).toEqual(codes);
    expect(screen.getByText('6 支参赛球队')).toBeTruthy();
  });

  it('says nothing matches a search, and shows everyone again when it is cleared', async () => {
    await openPage();
    search('xyz');
    expect(screen.getByText('没有匹配的球队')).toBeTruthy();
    search('');
    expect(shownCodes()).toHaveLength(6);
  });

  it('shows the no-data text after a failed first request instead of spinning, and fills in on schedule-ready', async () => {
    native.handle('get_teams', () => Promise.reject('offline'));
    await openPage();
    expect(screen.queryByTestId('page-spinner')).toBeNull();
    expect(screen.getByText('暂无球队数据（首次启动联网预载后显示）')).toBeTruthy();
    native.handle('get_teams', () => TEAMS);
    act(() => native.emit('schedule-ready'));
    await flush();
    expect(shownCodes()).toHaveLength(6);
  });

  it('toggles a follow from the tile star without opening the drawer', async () => {
    await openPage();
    fireEvent.click(tile('MEX').querySelector('button')!);
    await flush();
    expect(native.callsOf('add_favorite')).toEqual([{ cmd: 'add_favorite', args: { code: 'MEX' } }]);
    expect(tile('MEX').querySelector('button')!.getAttribute('title')).toBe('取消关注');
    expect(native.callsOf('get_schedule')).toHaveLength(0);
    expect(drawer()).toBeNull();
  });

  it('turns the star back when the follow fails', async () => {
    native.handle('add_favorite', () => Promise.reject({ code: 'DATABASE_ERROR', message: 'x' }));
    await openPage();
    fireEvent.click(tile('MEX').querySelector('button')!);
    await flush();
    expect(tile('MEX').querySelector('button')!.getAttribute('title')).toBe('关注');
  });
});

describe('team tile from the keyboard', () => {
  const opener = (name: string) => screen.getByRole('button', { name });

  it('is a focusable button named after the team, apart from its star', async () => {
    await openPage();
    const tileButton = opener('墨西哥 · A 组 · 查看赛程');
    expect(tileButton.tabIndex).toBe(0);
    expect(tileButton.contains(tile('MEX').querySelector('button'))).toBe(false);
    expect(opener('新西兰 · 待定 · 查看赛程')).toBeTruthy();
  });

  it.each([
    { key: 'Enter', opens: true },
    { key: ' ', opens: true },
    { key: 'a', opens: false },
    { key: 'Escape', opens: false },
    { key: 'Tab', opens: false },
  ])('key "$key" opens the drawer: $opens', async ({ key, opens }) => {
    await openPage();
    const tileButton = opener('墨西哥 · A 组 · 查看赛程');
    tileButton.focus();
    // The key's default (scrolling for Space) is kept back exactly when the key opens the drawer.
    const defaultKept = fireEvent.keyDown(tileButton, { key });
    await flush();
    expect(defaultKept).toBe(!opens);
    expect(drawer() !== null).toBe(opens);
    expect(native.callsOf('get_schedule')).toEqual(opens ? [{ cmd: 'get_schedule', args: { filter: { team: 'MEX' } } }] : []);
  });

  it('opens the drawer once for a held key', async () => {
    await openPage();
    const tileButton = opener('墨西哥 · A 组 · 查看赛程');
    fireEvent.keyDown(tileButton, { key: 'Enter' });
    await flush();
    expect(fireEvent.keyDown(tileButton, { key: 'Enter', repeat: true })).toBe(false);
    await flush();
    expect(native.callsOf('get_schedule')).toHaveLength(1);
  });

  it.each(['Enter', ' '])('leaves key "%s" on the star to the star', async (key) => {
    await openPage();
    const star = tile('MEX').querySelector('button')!;
    star.focus();
    expect(fireEvent.keyDown(star, { key })).toBe(true);
    await flush();
    expect(drawer()).toBeNull();
    expect(native.callsOf('get_schedule')).toHaveLength(0);
  });
});

describe('team drawer', () => {
  const MEX_MATCHES: Match[] = [makeMatch({ id: 7 }), makeMatch({ id: 8, home: 'KOR', away: 'MEX' })];

  it("asks for the team's schedule and opens a match's analysis", async () => {
    native.handle('get_schedule', () => MEX_MATCHES);
    await openPage();
    fireEvent.click(screen.getByText('墨西哥'));
    await flush();
    expect(native.callsOf('get_schedule')).toEqual([{ cmd: 'get_schedule', args: { filter: { team: 'MEX' } } }]);
    expect(drawer()!.textContent).toContain('A 组');
    const cards = screen.getAllByTitle('查看 AI 分析');
    expect(cards).toHaveLength(2);
    fireEvent.click(cards[1]);
    expect(screen.getByTestId('analysis').textContent).toBe('{"matchId":8}');
  });

  it('follows from the drawer title, and the tile shows it at once', async () => {
    await openPage();
    fireEvent.click(screen.getByText('墨西哥'));
    await flush();
    fireEvent.click(drawer()!.querySelector('button[title="关注"]')!);
    expect(tile('MEX').querySelector('button')!.getAttribute('title')).toBe('取消关注');
  });

  it('shows "暂无该队赛程" when the request fails', async () => {
    native.handle('get_schedule', () => Promise.reject('offline'));
    await openPage();
    fireEvent.click(screen.getByText('阿根廷'));
    await flush();
    expect(screen.getByText('暂无该队赛程')).toBeTruthy();
  });

  it("never lists an earlier team's matches when its answer arrives late", async () => {
    const pending = new Map<string, (m: Match[]) => void>();
    native.handle('get_schedule', (args) => new Promise((r) => pending.set((args.filter as { team: string }).team, r)));
    await openPage();
    fireEvent.click(screen.getByText('墨西哥'));
    await flush();
    fireEvent.click(drawer()!.querySelector('.ant-drawer-close')!);
    fireEvent.click(screen.getByText('韩国'));
    await flush();
    await act(async () => pending.get('KOR')!([makeMatch({ id: 9, home: 'KOR', away: 'CZE' })]));
    await act(async () => pending.get('MEX')!(MEX_MATCHES));
    const cards = screen.getAllByTitle('查看 AI 分析');
    expect(cards.map((c) => c.textContent?.includes('捷克'))).toEqual([true]);
  });
});
