import { describe, expect, it } from 'vitest';
import { matchCardView } from './matchCardView';
import { makeMatch } from '../test/fixtures';
import type { MatchStatus } from '../api/types';

const GREEN = 'var(--wc-green)';
const PRIMARY = 'var(--text-primary)';
const MUTED = 'var(--text-muted)';
// The fixture's kickoff is 2026-06-12T19:00:00Z.
const DURING = Date.parse('2026-06-12T20:00:00Z');
const DAY_AFTER = Date.parse('2026-06-13T19:00:00Z');

describe('matchCardView scores', () => {
  it.each<[string, MatchStatus, number | null, number | null, boolean, string, [string, string, boolean], [string, string, boolean]]>([
    ['finished 2:1', 'FINISHED', 2, 1, false, '完场', ['2', GREEN, false], ['1', PRIMARY, true]],
    ['finished 0:3', 'FINISHED', 0, 3, false, '完场', ['0', PRIMARY, true], ['3', GREEN, false]],
    ['finished 1:1 draw', 'FINISHED', 1, 1, false, '完场', ['1', PRIMARY, false], ['1', PRIMARY, false]],
    ['live 1:0', 'LIVE', 1, 0, false, 'LIVE', ['1', GREEN, false], ['0', PRIMARY, false]],
    ['finished 2:1, spoiler-free', 'FINISHED', 2, 1, true, '完场', ['·', MUTED, false], ['·', MUTED, false]],
    ['scheduled without scores', 'SCHEDULED', null, null, false, '未开始', ['—', MUTED, false], ['—', MUTED, false]],
    ['scheduled without scores, spoiler-free', 'SCHEDULED', null, null, true, '未开始', ['—', MUTED, false], ['—', MUTED, false]],
    ['postponed', 'POSTPONED', null, null, false, '未开始', ['—', MUTED, false], ['—', MUTED, false]],
    ['finished with one score missing', 'FINISHED', 2, null, false, '完场', ['2', PRIMARY, false], ['—', MUTED, false]],
  ])('%s', (_label, status, homeScore, awayScore, spoilerFree, statusText, home, away) => {
    const view = matchCardView(makeMatch({ status, homeScore, awayScore }), spoilerFree, DURING);
    expect(view.status.text).toBe(statusText);
    expect([view.home.score, view.home.scoreColor, view.home.dimmed]).toEqual(home);
    expect([view.away.score, view.away.scoreColor, view.away.dimmed]).toEqual(away);
  });
});

describe('matchCardView top line', () => {
  it.each([
    ['a group match with a venue', { group: 'B', venue: 'BC Place' }, 'B 组 · BC Place'],
    ['a knockout match', { group: '', stage: 'semi' }, '半决赛 · Estadio Azteca'],
    ['an unknown stage', { group: '', stage: 'replay' }, 'replay · Estadio Azteca'],
    ['no venue: the kickoff time', { venue: '' }, 'A 组 · 03:00'],
    ['no venue, no time: the date', { venue: '', beijingKickoff: '2026-06-13' }, 'A 组 · 2026-06-13'],
    ['nothing at all', { venue: '', beijingKickoff: '' }, 'A 组 · '],
  ])('%s', (_label, overrides, line) => {
    expect(matchCardView(makeMatch(overrides), false, DURING).topLine).toBe(line);
  });
});

describe('matchCardView of a row stored live', () => {
  it.each<[string, number, boolean, boolean, string, [string, string, boolean]]>([
    ['during the match: live', DURING, false, true, 'LIVE', ['2', GREEN, false]],
    ['the day after: the stored score, no live mark', DAY_AFTER, false, false, '', ['2', GREEN, false]],
    ['the day after, spoiler-free', DAY_AFTER, true, false, '', ['·', MUTED, false]],
  ])('%s', (_label, now, spoilerFree, live, statusText, home) => {
    const view = matchCardView(makeMatch({ status: 'LIVE', homeScore: 2, awayScore: 1 }), spoilerFree, now);
    expect([view.live, view.finished, view.status.text]).toEqual([live, false, statusText]);
    expect([view.home.score, view.home.scoreColor, view.home.dimmed]).toEqual(home);
    expect(view.away.dimmed).toBe(false);
  });
});
