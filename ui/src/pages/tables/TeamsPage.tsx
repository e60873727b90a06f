import { useEffect, useMemo, useState } from 'react';
import { Input } from 'antd';
import { Search } from 'lucide-react';
import { useTeams } from '../../match/useTeams';
import { useFavoritesStore } from '../../stores/favoritesStore';
import { EmptyNote } from './EmptyNote';
import { PageSpinner } from './PageSpinner';
import { TeamCard } from './TeamCard';
import { TeamDrawer } from './TeamDrawer';
import { searchTeams } from './tableRules';
import type { TeamOpening } from './useTeamSchedule';

/** The gallery of teams with search, follow stars and each team's schedule in a drawer. */
export function TeamsPage() {
  const { teams, teamName, teamsLoaded } = useTeams();
  const codes = useFavoritesStore((s) => s.codes);
  const load = useFavoritesStore((s) => s.load);
  const toggle = useFavoritesStore((s) => s.toggle);
  const [search, setSearch] = useState('');
  const [opening, setOpening] = useState<TeamOpening>();

  useEffect(() => {
    void load();
  }, [load]);

  const shown = useMemo(() => searchTeams(teams, search), [teams, search]);

  return (
    <div className="flex flex-col gap-5">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <span className="font-score text-[16px] font-semibold text-[var(--text-primary)]">
          {`${teams.length} 支参赛球队`}
        </span>
        <Input
          allowClear
          className="max-w-52"
          prefix={<Search size={14} className="text-[var(--text-muted)]" />}
          placeholder="搜索球队…"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      {!teamsLoaded ? (
        <PageSpinner />
      ) : shown.length > 0 ? (
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 md:grid-cols-4 lg:grid-cols-6">
          {shown.map((t) => (
            <TeamCard
              key={t.code}
              team={t}
              followed={codes.has(t.code.toUpperCase())}
              onClick={() => setOpening({ team: t })}
              onStar={() => void toggle(t.code)}
            />
          ))}
        </div>
      ) : (
        <EmptyNote text={search ? '没有匹配的球队' : '暂无球队数据（首次启动联网预载后显示）'} />
      )}
      <TeamDrawer opening={opening} teamName={teamName} onClose={() => setOpening(undefined)} />
    </div>
  );
}
