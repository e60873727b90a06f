import { describe, expect, it } from 'vitest';
import { FLAG_BASE_URL, FLAG_CODES, flagUrl } from './flags';
import { formatCountdown } from './countdown';
import { STAGE_ORDER, stageLabel } from './stages';

describe('flagUrl', () => {
  it.each([
    ['ARG', '/w40/ar.png'],
    ['eng', '/w40/gb-eng.png'],
    ['Sco', '/w40/gb-sct.png'],
    ['wal', '/w40/gb-wls.png'],
  ])('%s gives the 40 px image %s', (code, path) => {
    expect(flagUrl(code)).toBe(`${FLAG_BASE_URL}${path}`);
  });

  it.each([[''], ['XYZ'], ['W1A'], [null], [undefined]])('%j has no flag', (code) => {
    expect(flagUrl(code)).toBeUndefined();
  });

  it('covers 84 teams over https', () => {
    expect(Object.keys(FLAG_CODES)).toHaveLength(84);
    expect(FLAG_BASE_URL).toMatch(/^https:\/\/[^/]+$/);
  });
});

describe('formatCountdown', () => {
  it.each([
    [0, '即将开始'],
    [-1, '即将开始'],
    [999, '00 : 00 : 00'],
    [3_723_000, '01 : 02 : 03'],
    [90_500, '00 : 01 : 30'],
    [360_000_000, '100 : 00 : 00'],
  ])('%d ms reads %s', (ms, text) => {
    expect(formatCountdown(ms)).toBe(text);
  });
});

describe('stages', () => {
  it.each([
    ['group', '小组赛'],
    ['round_of_32', '32 强'],
    ['quarter', '1/4 决赛'],
    ['third_place', '季军赛'],
    ['playoff', 'playoff'],
  ])('%s is labelled %s', (stage, label) => {
    expect(stageLabel(stage)).toBe(label);
  });

  it('orders every labelled stage', () => {
    expect(STAGE_ORDER.map(stageLabel)).toEqual(['小组赛', '32 强', '16 强', '1/4 决赛', '半决赛', '季军赛', '决赛']);
  });
});
