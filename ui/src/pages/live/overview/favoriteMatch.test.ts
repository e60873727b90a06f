import { describe, expect, it } from 'vitest';
import type { Match } from '../../../api/types';
import { makeMatch } from '../../../test/fixtures';
import { favoriteMatchLine, followedMatch } from './favoriteMatch';

const NAMES: Record<string, string> = { MEX: '墨西哥', RSA: '南非', ARG: '阿根廷' };
const teamName = (code: string) => NAMES[code] ?? code;
// The fixture's kickoff is 2026-06-12T19:00:00Z.
const DURING = Date.parse('2026-06-12T20:00:00Z');
const DAY_AFTER = Date.parse('2026-06-13T19:00:00Z');

describe('followedMatch', () => {
  const m = (id: number, status: Match['status'], utcKickoff: string, home = 'MEX', away = 'RSA') =>
    makeMatch({ id, status, utcKickoff, home, away });

  it.each([
    ['the live match before anything else', [m(1, 'SCHEDULED', '2026-06-12'), m(2, 'LIVE', '2026-06-13')], 2],
    ['the earliest scheduled one by kickoff text', [m(1, 'SCHEDULED', '2026-06-20'), m(2, 'SCHEDULED', '2026-06-14'), m(3, 'FINISHED', '2026-06-10')], 2],
    ['the latest finished one when nothing is ahead', [m(1, 'FINISHED', '2026-06-10'), m(2, 'FINISHED', '2026-06-18'), m(3, 'FINISHED', '2026-06-12')], 2],
    ['the first of two live ones in list order', [m(1, 'LIVE', '2026-06-12'), m(2, 'LIVE', '2026-06-11')], 1],
    ['nothing when the only match is postponed', [m(1, 'POSTPONED', '2026-06-12')], undefined],
    ['nothing from matches of other teams', [m(1, 'LIVE', '2026-06-12', 'ARG', 'ENG')], undefined],
    ['a side written in lower case', [m(1, 'LIVE', '2026-06-12', 'mex', 'rsa')], 1],
  ])('picks %s', (_label, matches, id) => {
    expect(followedMatch('mex', matches, DURING)?.id).toBe(id);
  });

  it.each([
    ['the next match, not a stale live row', [m(1, 'LIVE', '2026-06-11T19:00:00Z'), m(2, 'SCHEDULED', '2026-06-16T19:00:00Z')], 2],
    ['a stale live row as the latest played match', [m(1, 'FINISHED', '2026-06-08T19:00:00Z'), m(2, 'LIVE', '2026-06-11T19:00:00Z')], 2],
    ['a finished match played after a stale row', [m(1, 'LIVE', '2026-06-09T19:00:00Z'), m(2, 'FINISHED', '2026-06-11T19:00:00Z')], 2],
    ['a match still in play over one ahead', [m(1, 'SCHEDULED', '2026-06-16T19:00:00Z'), m(2, 'LIVE', '2026-06-12T18:00:00Z')], 2],
  ])('at 2026-06-12T20:00Z picks %s', (_label, matches, id) => {
    expect(followedMatch('MEX', matches, DURING)?.id).toBe(id);
  });
});

describe('favoriteMatchLine', () => {
  const live = makeMatch({ status: 'LIVE', homeScore: 1, awayScore: 0 });
  it.each([
    ['a followed away side, live, home score first', 'RSA', live, false, '进行中 1-0 vs 墨西哥'],
    ['the same with spoiler-free mode on', 'RSA', live, true, '进行中 vs 墨西哥'],
    ['the home side of a finished match', 'MEX', makeMatch({ status: 'FINISHED', homeScore: 2, awayScore: 3 }), false, '完场 2-3 vs 南非'],
    ['a live match without a score yet', 'MEX', makeMatch({ status: 'LIVE' }), false, '进行中 vs 南非'],
    ['a scheduled match by its Beijing time', 'MEX', makeMatch(), false, '03:00 vs 南非'],
    ['a kickoff text the core could not read', 'MEX', makeMatch({ beijingKickoff: 'TBD' }), false, 'TBD vs 南非'],
    ['an opponent without a name', 'RSA', makeMatch({ home: 'W101' }), false, '03:00 vs W101'],
  ])('%s', (_label, code, match, spoilerFree, line) => {
    expect(favoriteMatchLine(code, match, teamName, spoilerFree, DURING)).toBe(line);
  });

  it.each([
    ['its kickoff time and stored score', false, '03:00 1-0 vs 墨西哥'],
    ['its kickoff time only, spoiler-free', true, '03:00 vs 墨西哥'],
  ])('a row stored live a day after kickoff shows %s', (_label, spoilerFree, line) => {
    expect(favoriteMatchLine('RSA', live, teamName, spoilerFree, DAY_AFTER)).toBe(line);
  });
});
