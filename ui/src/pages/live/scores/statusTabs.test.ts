import { describe, expect, it } from 'vitest';
import type { Match } from '../../../api/types';
import { makeMatch } from '../../../test/fixtures';
import { matchesOfStatus, statusTabs, type StatusKey } from './statusTabs';

// The fixture's kickoff is 2026-06-12T19:00:00Z; match 6 is stored live since the day before.
const NOW = Date.parse('2026-06-12T20:00:00Z');
const STATUSES: Match['status'][] = ['LIVE', 'LIVE', 'FINISHED', 'SCHEDULED', 'POSTPONED'];
const MATCHES = [
  ...STATUSES.map((status, i) => makeMatch({ id: i + 1, status })),
  makeMatch({ id: 6, status: 'LIVE', homeScore: 1, awayScore: 1, utcKickoff: '2026-06-11T19:00:00Z' }),
];

describe('statusTabs', () => {
  it('counts a postponed match and a stale live row only under "all"', () => {
    expect(statusTabs(MATCHES, NOW).map((t) => t.label)).toEqual(['全部 6', '进行中 2', '已结束 1', '未开始 1']);
  });

  it.each<[StatusKey, number[]]>([
    ['all', [1, 2, 3, 4, 5, 6]],
    ['LIVE', [1, 2]],
    ['FINISHED', [3]],
    ['SCHEDULED', [4]],
  ])('the %s tab lists its matches in list order', (key, ids) => {
    expect(matchesOfStatus(MATCHES, key, NOW).map((m) => m.id)).toEqual(ids);
  });

  it('drops a live row from the live tab once 200 minutes have passed', () => {
    const liveCount = (now: number) => statusTabs(MATCHES, now)[1].label;
    expect(liveCount(Date.parse('2026-06-12T22:20:00Z'))).toBe('进行中 2');
    expect(liveCount(Date.parse('2026-06-12T22:20:00.001Z'))).toBe('进行中 0');
  });
});
