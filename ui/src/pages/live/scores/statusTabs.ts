import type { Match } from '../../../api/types';
import { isShownLive } from '../../../match/shownLive';

export type StatusKey = 'all' | 'LIVE' | 'FINISHED' | 'SCHEDULED';

export interface StatusTab {
  key: StatusKey;
  label: string;
}

/**
 * Whether a match belongs under a tab at `nowMs`. The live tab holds only
 * matches shown as live; a row stored live long after its kickoff is neither
 * on nor known to be over, so like a postponed one it is listed only under "all".
 */
const inTab = (m: Match, key: StatusKey, nowMs: number): boolean =>
  key === 'all' || (key === 'LIVE' ? isShownLive(m, nowMs) : m.status === key);

/** The tabs with their counts at `nowMs`. */
export function statusTabs(matches: Match[], nowMs: number): StatusTab[] {
  const count = (key: StatusKey) => matches.filter((m) => inTab(m, key, nowMs)).length;
  return [
    { key: 'all', label: `全部 ${matches.length}` },
    { key: 'LIVE', label: `进行中 ${count('LIVE')}` },
    { key: 'FINISHED', label: `已结束 ${count('FINISHED')}` },
    { key: 'SCHEDULED', label: `未开始 ${count('SCHEDULED')}` },
  ];
}

export const matchesOfStatus = (matches: Match[], key: StatusKey, nowMs: number): Match[] =>
  matches.filter((m) => inTab(m, key, nowMs));
