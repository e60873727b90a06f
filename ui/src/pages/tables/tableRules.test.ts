import { describe, expect, it } from 'vitest';
import { bracketSides, goalDiffView, rankMark, searchTeams } from './tableRules';
import { makeMatch } from '../../test/fixtures';
import type { MatchStatus, Team } from '../../api/types';

const GREEN = 'var(--wc-green)';
const GOLD = 'var(--wc-gold)';
const RED = 'var(--wc-red)';
const MUTED = 'var(--text-muted)';
const PRIMARY = 'var(--text-primary)';
const SECONDARY = 'var(--text-secondary)';

describe('rankMark', () => {
  it.each([
    [0, 'qual-1', GREEN],
    [1, 'qual-1', GREEN],
    [2, 'qual-2', GOLD],
    [3, undefined, SECONDARY],
    [5, undefined, SECONDARY],
  ])('position %d carries %s', (index, className, color) => {
    expect(rankMark(index)).toEqual({ className, color });
  });
});

describe('goalDiffView', () => {
  it.each([
    [3, '+3', GREEN],
    [1, '+1', GREEN],
    [0, '0', MUTED],
    [-2, '-2', RED],
  ])('%d reads %s', (gd, text, color) => {
    expect(goalDiffView(gd)).toEqual({ text, color });
  });
});

describe('bracketSides', () => {
  type Side = [string, string, string];
  it.each<[string, MatchStatus, number | null, number | null, boolean, Side, Side]>([
    ['finished 2:1', 'FINISHED', 2, 1, false, ['2', GREEN, PRIMARY], ['1', SECONDARY, SECONDARY]],
    ['finished 0:1', 'FINISHED', 0, 1, false, ['0', SECONDARY, SECONDARY], ['1', GREEN, PRIMARY]],
    ['a level 2:2 marks nobody', 'FINISHED', 2, 2, false, ['2', SECONDARY, SECONDARY], ['2', SECONDARY, SECONDARY]],
    ['a live leader is marked like a winner', 'LIVE', 1, 0, false, ['1', GREEN, PRIMARY], ['0', SECONDARY, SECONDARY]],
    ['no scores yet', 'SCHEDULED', null, null, false, ['?', MUTED, SECONDARY], ['?', MUTED, SECONDARY]],
    ['one score missing', 'FINISHED', 3, null, false, ['3', SECONDARY, SECONDARY], ['?', MUTED, SECONDARY]],
    ['spoiler-free hides present scores', 'FINISHED', 2, 1, true, ['·', MUTED, SECONDARY], ['·', MUTED, SECONDARY]],
    ['spoiler-free keeps missing scores', 'SCHEDULED', null, null, true, ['?', MUTED, SECONDARY], ['?', MUTED, SECONDARY]],
  ])('%s', (_label, status, homeScore, awayScore, spoilerFree, home, away) => {
    const sides = bracketSides(makeMatch({ status, homeScore, awayScore }), spoilerFree);
    expect([sides.home.score, sides.home.scoreColor, sides.home.nameColor]).toEqual(home);
    expect([sides.away.score, sides.away.scoreColor, sides.away.nameColor]).toEqual(away);
  });
});

describe('searchTeams', () => {
  const TEAMS: Team[] = [
    { code: 'ARG', nameZh: '阿根廷', nameEn: 'Argentina', group: 'J' },
    { code: 'BIH', nameZh: '波黑', nameEn: 'Bosnia & Herzegovina', group: 'B' },
    { code: 'KOR', nameZh: '韩国', nameEn: 'South Korea', group: 'A' },
    { code: 'RSA', nameZh: '南非', nameEn: 'South Africa', group: 'A' },
  ];
  const codes = (text: string) => searchTeams(TEAMS, text).map((t) => t.code);

  it.each([
    ['nothing', '', ['ARG', 'BIH', 'KOR', 'RSA']],
    ['only blanks', '   ', ['ARG', 'BIH', 'KOR', 'RSA']],
    ['a lower-case code', 'arg', ['ARG']],
    ['part of a code', 'rs', ['RSA']],
    ['a Chinese name fragment', '根', ['ARG']],
    ['an English fragment in capitals', 'ARGEN', ['ARG']],
    ['an English fragment in any case, with blanks around', '  sOuTh ', ['KOR', 'RSA']],
    ['an ampersand in a name', '& h', ['BIH']],
    ['no match', 'xyz', []],
  ])('%s', (_label, text, expected) => {
    expect(codes(text)).toEqual(expected);
  });

  it('keeps the order it was given', () => {
    expect(searchTeams([...TEAMS].reverse(), 'a').map((t) => t.code)).toEqual(['RSA', 'KOR', 'BIH', 'ARG']);
  });
});
