import { beforeEach, describe, expect, it } from 'vitest';
import { BACKFILL_KEY, backfillWindowPassed, readBackfillStamp, writeBackfillStamp } from './backfillStamp';

const NOW = 1_780_000_000_000;

beforeEach(() => window.localStorage.clear());

describe('back-fill stamp', () => {
  it.each([
    ['no stamp', null, true],
    ['an empty stamp', '', true],
    ['a stamp of 60 s ago', String(NOW - 60_000), false],
    ['a stamp of 89.999 s ago', String(NOW - 89_999), false],
    ['a stamp of exactly 90 s ago', String(NOW - 90_000), true],
    ['a stamp of 10 min ago', String(NOW - 600_000), true],
    ['a stamp that is not a number', 'abc', true],
    ['a stamp in the future', String(NOW + 60_000), true],
  ])('%s lets a back-fill through: %s', (_, stored, passes) => {
    if (stored !== null) window.localStorage.setItem(BACKFILL_KEY, stored);
    expect(backfillWindowPassed(readBackfillStamp(), NOW)).toBe(passes);
  });

  it('writes decimal epoch milliseconds as text', () => {
    writeBackfillStamp(NOW);
    expect(window.localStorage.getItem(BACKFILL_KEY)).toBe('1780000000000');
    expect(readBackfillStamp()).toBe(NOW);
  });
});
