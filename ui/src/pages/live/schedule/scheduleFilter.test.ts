import { describe, expect, it } from 'vitest';
import { makeMatch } from '../../../test/fixtures';
import { groupOptions, matchPasses, stageOptions, type ScheduleFilterState } from './scheduleFilter';

const NAMES: Record<string, string> = { MEX: '墨西哥', RSA: '南非' };
const name = (code: string) => NAMES[code] ?? code;

describe('options', () => {
  const matches = [
    makeMatch({ id: 1, group: 'C' }),
    makeMatch({ id: 2, group: 'A' }),
    makeMatch({ id: 3, group: 'C' }),
    makeMatch({ id: 4, group: '', stage: 'final' }),
    makeMatch({ id: 5, group: '', stage: 'round_of_32' }),
    makeMatch({ id: 6, group: '', stage: 'play_in' }),
  ];

  it('offers each group once, sorted, without the empty group of knockout matches', () => {
    expect(groupOptions(matches)).toEqual([
      { value: 'A', label: 'A 组' },
      { value: 'C', label: 'C 组' },
    ]);
  });

  it('offers the known stages that occur, in tournament order', () => {
    expect(stageOptions(matches).map((o) => o.label)).toEqual(['小组赛', '32 强', '决赛']);
  });
});

describe('matchPasses', () => {
  const match = makeMatch({ group: 'A', stage: 'group', venue: 'Estadio Azteca' });
  const f = (over: Partial<ScheduleFilterState>): ScheduleFilterState => ({ keyword: '', ...over });

  it.each([
    ['no filter at all', f({}), true],
    ['its own group', f({ group: 'A' }), true],
    ['another group', f({ group: 'B' }), false],
    ['its own stage', f({ stage: 'group' }), true],
    ['another stage', f({ stage: 'final' }), false],
    ['a Chinese team name', f({ keyword: '南非' }), true],
    ['an upper-case code', f({ keyword: 'MEX' }), true],
    ['a lower-case code, matched as typed', f({ keyword: 'mex' }), false],
    ['an English venue word', f({ keyword: 'Azteca' }), true],
    ['a keyword with blanks around it', f({ keyword: '  Azteca ' }), true],
    ['a keyword of blanks only', f({ keyword: '   ' }), true],
    ['a keyword spanning two fields', f({ keyword: 'RSA Estadio' }), true],
    ['group, stage and keyword together', f({ group: 'A', stage: 'group', keyword: '墨西' }), true],
  ])('%s', (_label, filter, passes) => {
    expect(matchPasses(match, filter, name)).toBe(passes);
  });
});
