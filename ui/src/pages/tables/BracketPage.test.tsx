import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, screen } from '@testing-library/react';
import type { BracketRound } from '../../api/types';
import { makeMatch } from '../../test/fixtures';

vi.mock('../../bridge/native', () => import('../../test/nativeDouble'));
const { native } = await import('../../test/nativeDouble');
const { BracketPage } = await import('./BracketPage');
const { useSpoilerStore } = await import('../../stores/spoilerStore');
const { TEAMS, flush, renderPage } = await import('./tablesTestKit');

const ko = (id: number, stage: string, over = {}) => makeMatch({ id, stage, group: '', ...over });

const ROUNDS: BracketRound[] = [
  {
    stage: 'semi',
    stageLabel: '半决赛',
    matches: [
      ko(101, 'semi', { home: 'MEX', away: 'KOR', homeScore: 1, awayScore: 3, status: 'FINISHED' }),
      ko(102, 'semi', { home: 'ARG', away: 'W100', homeScore: null, awayScore: null }),
    ],
  },
  {
    stage: 'final',
    stageLabel: '决赛',
    matches: [ko(104, 'final', { home: 'KOR', away: 'ARG', homeScore: 2, awayScore: 2, status: 'LIVE', venue: 'MetLife Stadium' })],
  },
];

const box = (id: number) => document.querySelector(`[data-match="${id}"]`) as HTMLElement;
const scores = (id: number) => [...box(id).querySelectorAll('[data-score]')].map((s) => s.textContent);
const winners = (id: number) => [...box(id).querySelectorAll('[data-winner]')].map((r) => r.textContent);

beforeEach(() => {
  native.reset();
  native.handle('get_teams', () => TEAMS);
  useSpoilerStore.setState({ spoilerFree: false });
});

describe('bracket page', () => {
  it('shows one column per round in the order given, the final headed in gold', async () => {
    native.handle('get_bracket', () => ROUNDS);
    renderPage('/bracket', <BracketPage />);
    await flush();
    const columns = [...document.querySelectorAll('[data-stage]')];
    expect(columns.map((c) => c.getAttribute('data-stage'))).toEqual(['semi', 'final']);
    const finalHeader = columns[1].firstElementChild as HTMLElement;
    expect(finalHeader.textContent).toBe('决赛');
    expect(finalHeader.style.color).toBe('var(--wc-gold)');
    expect(finalHeader.querySelector('svg')).toBeTruthy();
    expect((columns[0].firstElementChild as HTMLElement).style.color).toBe('var(--text-muted)');
  });

  it('marks the winner of a decided match, nobody in a level final, and shows the final venue', async () => {
    native.handle('get_bracket', () => ROUNDS);
    renderPage('/bracket', <BracketPage />);
    await flush();
    expect(winners(101)).toEqual(['韩国3']);
    expect(scores(104)).toEqual(['2', '2']);
    expect(winners(104)).toEqual([]);
    expect(box(104).textContent).toContain('MetLife Stadium');
    expect(box(101).textContent).not.toContain('Estadio Azteca');
  });

  it('hides present scores with spoiler-free on and keeps "?" for missing ones', async () => {
    native.handle('get_bracket', () => ROUNDS);
    renderPage('/bracket', <BracketPage />);
    await flush();
    act(() => useSpoilerStore.setState({ spoilerFree: true }));
    expect([scores(101), scores(102), scores(104)]).toEqual([['·', '·'], ['?', '?'], ['·', '·']]);
    expect(winners(101)).toEqual([]);
  });

  it('shows a placeholder slot as the core sends it, without a flag', async () => {
    native.handle('get_bracket', () => ROUNDS);
    renderPage('/bracket', <BracketPage />);
    await flush();
    const rows = [...box(102).children[0].children] as HTMLElement[];
    expect(rows.map((r) => r.textContent)).toEqual(['阿根廷?', 'W100?']);
    expect(rows[0].querySelector('img.flag')).toBeTruthy();
    expect(rows[1].querySelector('img')).toBeNull();
    expect(rows[1].querySelector('[data-flag-placeholder]')).toBeTruthy();
  });

  it('shows the empty state without rounds, and keeps the rounds when a later fetch fails', async () => {
    native.handle('get_bracket', () => []);
    renderPage('/bracket', <BracketPage />);
    await flush();
    expect(screen.getByText('淘汰赛尚未开始（小组赛结束后自动生成对阵）')).toBeTruthy();
    native.handle('get_bracket', () => ROUNDS);
    act(() => native.emit('schedule-ready'));
    await flush();
    expect(box(104)).toBeTruthy();
    native.handle('get_bracket', () => Promise.reject('offline'));
    act(() => native.emit('schedule-ready'));
    await flush();
    expect(box(104)).toBeTruthy();
    expect(screen.getByText('淘汰赛对阵图')).toBeTruthy();
  });
});
