import { describe, expect, it } from 'vitest';
import type { Match } from '../../../api/types';
import { makeMatch } from '../../../test/fixtures';
import { matchesOfStatus, statusTabs, type StatusKey } from './statusTabs';

const STATUSES: Match['status'][] = ['LIVE', 'LIVE', 'FINISHED', 'SCHEDULED', 'POSTPONED'];
const MATCHES = STATUSES.map((status, i) => makeMatch({ id: i + 1, status }));

describe('statusTabs', () => {
  it('counts a postponed match only under "all"', () => {
    expect(statusTabs(MATCHES).map((t) => t.label)).toEqual(['全部 5', '进行中 2', '已结束 1', '未开始 1']);
  });

  it.each<[StatusKey, number[]]>([
    ['all', [1, 2, 3, 4, 5]],
    ['LIVE', [1, 2]],
    ['FINISHED', [3]],
    ['SCHEDULED', [4]],
  ])('the %s tab lists its matches in list order', (key, ids) => {
    expect(matchesOfStatus(MATCHES, key).map((m) => m.id)).toEqual(ids);
  });
});
