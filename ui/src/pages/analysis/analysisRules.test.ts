import { describe, expect, it } from 'vitest';
import { makeMatch } from '../../test/fixtures';
import {
  barWidth,
  comparisonScale,
  initialSelection,
  pickLabel,
  pickOpen,
  probabilityText,
  strengthShare,
  stripThinkBlocks,
  wantedMatchId,
} from './analysisRules';

const NOW = Date.parse('2026-06-15T12:00:00Z');

describe('strengthShare', () => {
  it.each([
    [1900, 1500, 92],
    [1500, 1900, 8],
    [1700, 1700, 50],
    [1836, 1500, 92],
    [1835, 1500, 91.875],
    [1500, 1835, 8.125],
    [1835, 1750, 60.625],
  ])('home %i against away %i fills %f %%', (home, away, share) => {
    expect(strengthShare(home, away)).toBe(share);
  });
});

describe('probabilityText', () => {
  it.each([
    [0, null],
    [7, null],
    [8, '8%'],
    [50, '50%'],
    [100, '100%'],
  ])('%i gives %s', (pct, text) => {
    expect(probabilityText(pct)).toBe(text);
  });
});

describe('comparison bars', () => {
  const row = (home: number, away: number) => ({ label: 'x', home, away });

  it.each([
    [[row(0, 0), row(0, 0)], 1],
    [[row(0.3, 0.8), row(0.5, 0.2)], 1],
    [[row(3, 1), row(7, 9), row(1.7, 0.3)], 9],
    [[], 1],
  ])('rows %j share the scale %f', (rows, scale) => {
    expect(comparisonScale(rows)).toBe(scale);
  });

  it.each([
    [0, 1, 0],
    [9, 9, 100],
    [1, 8, 13], // 12.5 rounds up
    [1, 3, 33],
    [2, 3, 67],
    [0.3, 0.8, 38], // 37.5 rounds up
  ])('%f on the scale %f is %i %% wide', (value, scale, width) => {
    expect(barWidth(value, scale)).toBe(width);
  });
});

describe('initialSelection', () => {
  const past = makeMatch({ id: 1, status: 'FINISHED', utcKickoff: '2026-06-12T19:00:00Z' });
  const overdue = makeMatch({ id: 2, status: 'SCHEDULED', utcKickoff: '2026-06-15T11:00:00Z' });
  const live = makeMatch({ id: 3, status: 'LIVE', utcKickoff: '2026-06-15T11:30:00Z' });
  const next = makeMatch({ id: 4, status: 'SCHEDULED', utcKickoff: '2026-06-15T19:00:00Z' });
  const later = makeMatch({ id: 5, status: 'SCHEDULED', utcKickoff: '2026-06-16T19:00:00Z' });

  it.each([
    ['the requested match when it is listed', [past, next, later], 1, 1],
    ['the next future scheduled match when the requested one is not listed', [past, overdue, live, next, later], 99, 4],
    ['the next future scheduled match without a request', [past, overdue, live, next, later], undefined, 4],
    ['the first match when none lies ahead', [past, overdue, live], undefined, 1],
    ['nothing for an empty list', [], 1, undefined],
  ])('chooses %s', (_, matches, wanted, expected) => {
    expect(initialSelection(matches, wanted, NOW)).toBe(expected);
  });
});

describe('pickOpen', () => {
  it.each([
    ['SCHEDULED', '2026-06-15T12:00:01Z', true],
    ['SCHEDULED', '2026-06-15T12:00:00Z', false],
    ['SCHEDULED', '2026-06-15T11:00:00Z', false],
    ['LIVE', '2026-06-15T19:00:00Z', false],
    ['POSTPONED', '2026-06-15T19:00:00Z', false],
  ] as const)('%s with kickoff %s: %s', (status, utcKickoff, open) => {
    expect(pickOpen(makeMatch({ status, utcKickoff }), NOW)).toBe(open);
  });
});

describe('pickLabel', () => {
  it.each([
    ['HOME_WIN', '墨西哥胜'],
    ['DRAW', '平局'],
    ['AWAY_WIN', '南非胜'],
  ])('%s reads %s', (pick, text) => {
    expect(pickLabel(pick, '墨西哥', '南非')).toBe(text);
  });
});

describe('stripThinkBlocks', () => {
  it.each([
    ['<think>a</think>B', 'B'],
    ['<think>推理\n第二行</think>\n\n**结论**：主队占优', '**结论**：主队占优'],
    ['<THINK>x\ny</Think>', '<THINK>x\ny</Think>'],
    ['  <think>only</think>  \n', '<think>only</think>'],
    ['<think>1</think>A<think>2</think>B', 'AB'],
    ['<think>a</think>x</think>y', 'x</think>y'],
    ['<think>unclosed answer', '<think>unclosed answer'],
    ['  plain answer \n', 'plain answer'],
  ])('%j becomes %j', (input, output) => {
    expect(stripThinkBlocks(input)).toBe(output);
  });
});

describe('wantedMatchId', () => {
  it.each([
    [{ matchId: 7 }, 7],
    [{ matchId: '7' }, undefined],
    [null, undefined],
    [undefined, undefined],
    [{}, undefined],
  ])('%j gives %s', (state, id) => {
    expect(wantedMatchId(state)).toBe(id);
  });
});
