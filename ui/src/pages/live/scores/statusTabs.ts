import type { Match } from '../../../api/types';

export type StatusKey = 'all' | 'LIVE' | 'FINISHED' | 'SCHEDULED';

export interface StatusTab {
  key: StatusKey;
  label: string;
}

/** The tabs with their counts; postponed matches are counted only under "all". */
export function statusTabs(matches: Match[]): StatusTab[] {
  const count = (status: StatusKey) => matches.filter((m) => m.status === status).length;
  return [
    { key: 'all', label: `全部 ${matches.length}` },
    { key: 'LIVE', label: `进行中 ${count('LIVE')}` },
    { key: 'FINISHED', label: `已结束 ${count('FINISHED')}` },
    { key: 'SCHEDULED', label: `未开始 ${count('SCHEDULED')}` },
  ];
}

export const matchesOfStatus = (matches: Match[], key: StatusKey): Match[] =>
  key === 'all' ? matches : matches.filter((m) => m.status === key);
