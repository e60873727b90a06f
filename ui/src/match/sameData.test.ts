import { describe, expect, it } from 'vitest';
import { keepIfSame, sameData } from './sameData';

const match = { id: 1, home: 'BRA', away: 'MAR', homeScore: 1, awayScore: null, status: 'LIVE' };

describe('sameData', () => {
  it.each([
    ['equal records built apart', match, { ...match }, true],
    ['the same keys in another order', { a: 1, b: 2 }, { b: 2, a: 1 }, true],
    ['nested lists', { live: [match], today: [] }, { live: [{ ...match }], today: [] }, true],
    ['a changed score', match, { ...match, homeScore: 2 }, false],
    ['null against a score', match, { ...match, awayScore: 0 }, false],
    ['a missing key against undefined', { a: 1 }, { a: 1, b: undefined }, false],
    ['a key present on one side only', { a: 1, b: 2 }, { a: 1, c: 2 }, false],
    ['a list against a record with index keys', [1], { 0: 1 }, false],
    ['lists of different lengths', [match], [match, match], false],
    ['the same items in another order', [1, 2], [2, 1], false],
    ['a number against its text', 1, '1', false],
    ['null against an empty record', null, {}, false],
    ['NaN against NaN', Number.NaN, Number.NaN, true],
  ])('%s', (_label, a, b, same) => {
    expect(sameData(a, b)).toBe(same);
    expect(sameData(b, a)).toBe(same);
  });
});

describe('keepIfSame', () => {
  it('keeps the shown object when the fresh one holds the same data, and takes a changed one', () => {
    const shown = { overview: { live: [match] }, matches: [match] };
    expect(keepIfSame(shown, structuredClone(shown))).toBe(shown);
    const changed = { ...shown, matches: [{ ...match, homeScore: 2 }] };
    expect(keepIfSame(shown, changed)).toBe(changed);
  });
});
