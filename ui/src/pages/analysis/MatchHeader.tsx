import { Select } from 'antd';
import { Sparkles } from 'lucide-react';
import type { Match } from '../../api/types';
import { TeamFlag } from '../../match/TeamFlag';

const FEATURED_FLAG = { width: 64, height: 44 };

interface Props {
  matches: Match[];
  selected?: Match;
  onSelect: (id: number) => void;
  teamName: (code: string) => string;
}

/** The page's header card: the match chooser and the two sides of the chosen match. */
export function MatchHeader({ matches, selected, onSelect, teamName }: Props) {
  const options = matches.map((m) => ({
    value: m.id,
    label: `${teamName(m.home)} vs ${teamName(m.away)} · ${m.beijingKickoff}`,
  }));
  return (
    <div className="field-lines rounded-xl border border-[var(--border)] bg-[var(--card)] p-5">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <span className="inline-flex items-center text-[var(--text-secondary)]">
          <Sparkles size={14} color="var(--wc-gold)" /> 赛前 AI 洞察
        </span>
        <Select
          aria-label="切换场次"
          variant="borderless"
          style={{ width: 280 }}
          showSearch={{ optionFilterProp: 'label' }}
          placeholder="切换场次"
          value={selected?.id}
          options={options}
          onChange={onSelect}
        />
      </div>
      {selected && (
        <div className="mt-4 flex items-center justify-center gap-8" data-testid="featured-match">
          <div className="flex min-w-0 flex-col items-center gap-2">
            <TeamFlag code={selected.home} size={FEATURED_FLAG} />
            <span className="max-w-full truncate font-semibold" title={teamName(selected.home)}>
              {teamName(selected.home)}
            </span>
          </div>
          <span className="shrink-0 font-score text-[24px] font-bold text-[var(--text-muted)]">VS</span>
          <div className="flex min-w-0 flex-col items-center gap-2">
            <TeamFlag code={selected.away} size={FEATURED_FLAG} />
            <span className="max-w-full truncate font-semibold" title={teamName(selected.away)}>
              {teamName(selected.away)}
            </span>
          </div>
        </div>
      )}
    </div>
  );
}
