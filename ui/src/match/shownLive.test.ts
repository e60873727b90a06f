import { describe, expect, it } from 'vitest';
import type { Match } from '../api/types';
import { makeMatch } from '../test/fixtures';
import { isShownLive, isStaleLive, kickoffInstantMs, LONGEST_MATCH_MS } from './shownLive';

const KICKOFF = Date.parse('2026-07-19T19:00:00Z');
const MIN = 60_000;

describe('isShownLive', () => {
  interface Case {
    label: string;
    status: Match['status'];
    utcKickoff?: string;
    now: number;
    shown: boolean;
  }
  const cases: Case[] = [
    { label: 'live at half time', status: 'LIVE', now: KICKOFF + 50 * MIN, shown: true },
    { label: 'live in a shoot-out at +170 min', status: 'LIVE', now: KICKOFF + 170 * MIN, shown: true },
    { label: 'live exactly 200 min after kickoff', status: 'LIVE', now: KICKOFF + LONGEST_MATCH_MS, shown: true },
    { label: 'live 1 ms past 200 min', status: 'LIVE', now: KICKOFF + LONGEST_MATCH_MS + 1, shown: false },
    { label: 'live a day later', status: 'LIVE', now: KICKOFF + 24 * 60 * MIN, shown: false },
    { label: 'live before its kickoff', status: 'LIVE', now: KICKOFF - 10 * MIN, shown: true },
    { label: 'live, kickoff with an offset, just inside', status: 'LIVE', utcKickoff: '2026-07-19T15:00:00-04:00', now: KICKOFF + 199 * MIN, shown: true },
    { label: 'live, kickoff with an offset, just past', status: 'LIVE', utcKickoff: '2026-07-19T15:00:00-04:00', now: KICKOFF + 201 * MIN, shown: false },
    { label: 'live, zone-less kickoff taken as UTC', status: 'LIVE', utcKickoff: '2026-07-19 19:00:00', now: KICKOFF + 201 * MIN, shown: false },
    { label: 'live, kickoff to the minute taken as UTC', status: 'LIVE', utcKickoff: '2026-07-19T19:00', now: KICKOFF + 199 * MIN, shown: true },
    { label: 'live, kickoff that does not parse', status: 'LIVE', utcKickoff: 'TBD', now: KICKOFF + 24 * 60 * MIN, shown: true },
    { label: 'live, impossible date', status: 'LIVE', utcKickoff: '2026-02-30T19:00:00Z', now: KICKOFF + 24 * 60 * MIN, shown: true },
    { label: 'live, empty kickoff', status: 'LIVE', utcKickoff: '', now: KICKOFF, shown: true },
    { label: 'finished during the match', status: 'FINISHED', now: KICKOFF + 50 * MIN, shown: false },
    { label: 'scheduled during the match', status: 'SCHEDULED', now: KICKOFF + 50 * MIN, shown: false },
    { label: 'postponed long after', status: 'POSTPONED', now: KICKOFF + 24 * 60 * MIN, shown: false },
  ];
  it.each(cases)('$label', ({ status, utcKickoff = '2026-07-19T19:00:00Z', now, shown }) => {
    const match = makeMatch({ status, utcKickoff });
    expect(isShownLive(match, now)).toBe(shown);
    // Stale means stored live but not shown live; other statuses are never stale.
    expect(isStaleLive(match, now)).toBe(status === 'LIVE' && !shown);
  });
});

describe('kickoffInstantMs', () => {
  it.each<[string, number | undefined]>([
    ['2026-07-19T19:00:00Z', KICKOFF],
    ['  2026-07-19t19:00:00z ', KICKOFF],
    ['2026-07-19 19:00:00.999Z', KICKOFF + 999],
    ['2026-07-20T03:00:00+08:00', KICKOFF],
    ['2026-07-19T19:00:00', KICKOFF],
    ['2026-07-19T19:00', KICKOFF],
    ['0001-01-01T00:00:00Z', Date.parse('0001-01-01T00:00:00Z')],
    ['2028-02-29T00:00:00Z', Date.parse('2028-02-29T00:00:00Z')],
    // The browser would take these; the core does not, so neither does the page.
    ['2026-07-19 19:00', undefined],
    ['2026-07-19', undefined],
    ['Sun Jul 19 2026 19:00:00 GMT', undefined],
    ['2026-07-19T24:00:00Z', undefined],
    ['2026-07-19T19:60:00Z', undefined],
    ['2026-07-19T19:00:00+24:00', undefined],
    ['2026-07-19T19:00:00.Z', undefined],
    ['2027-02-29T00:00:00Z', undefined],
    ['2026-7-19T19:00:00Z', undefined],
  ])('%j', (text, ms) => {
    expect(kickoffInstantMs(text)).toBe(ms);
  });
});
