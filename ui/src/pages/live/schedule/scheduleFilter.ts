import type { Match } from '../../../api/types';
import { STAGE_ORDER, stageLabel } from '../../../match/stages';

export interface ScheduleFilterState {
  group?: string;
  stage?: string;
  keyword: string;
}

export interface Option {
  value: string;
  label: string;
}

/** The groups that occur in the list, in text order. */
export function groupOptions(matches: Match[]): Option[] {
  const groups = [...new Set(matches.map((m) => m.group).filter(Boolean))].sort();
  return groups.map((g) => ({ value: g, label: `${g} 组` }));
}

/** The stages that occur in the list, in tournament order. */
export function stageOptions(matches: Match[]): Option[] {
  const present = new Set(matches.map((m) => m.stage));
  return STAGE_ORDER.filter((s) => present.has(s)).map((s) => ({ value: s, label: stageLabel(s) }));
}

/**
 * Whether a match passes the chosen group, stage and keyword. The keyword is
 * looked for as typed (case kept) in both names, both codes and the venue.
 */
export function matchPasses(m: Match, filter: ScheduleFilterState, name: (code: string) => string): boolean {
  if (filter.group && m.group !== filter.group) return false;
  if (filter.stage && m.stage !== filter.stage) return false;
  const keyword = filter.keyword.trim();
  if (!keyword) return true;
  return [name(m.home), name(m.away), m.home, m.away, m.venue].join(' ').includes(keyword);
}
