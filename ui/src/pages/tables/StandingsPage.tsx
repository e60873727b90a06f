import { useCallback, useState } from 'react';
import { standingsApi } from '../../api/commands';
import type { GroupStanding } from '../../api/types';
import { PollingRefresh } from '../../match/PollingRefresh';
import { keepIfSame } from '../../match/sameData';
import { usePolling } from '../../match/usePolling';
import { useTeams } from '../../match/useTeams';
import { GroupJumpBar } from './GroupJumpBar';
import { GroupTable } from './GroupTable';
import { EmptyNote } from './EmptyNote';
import { PageSpinner } from './PageSpinner';
import { TABLE_POLL_HINT, TABLE_POLL_MS } from './tableRules';

/** The twelve group tables, refreshed every 30 s and whenever a new schedule arrives. */
export function StandingsPage() {
  const { teamName } = useTeams();
  const [groups, setGroups] = useState<GroupStanding[]>([]);
  const [loading, setLoading] = useState(true);

  const fetchStandings = useCallback(async () => {
    try {
      const fresh = await standingsApi.getStandings();
      setGroups((shown) => keepIfSame(shown, fresh));
    } catch {
      // Keep the tables shown; the next run tries again.
    } finally {
      setLoading(false);
    }
  }, []);
  const polling = usePolling(fetchStandings, TABLE_POLL_MS, 'schedule-ready');

  return (
    <div className="@container flex flex-col gap-5">
      <GroupJumpBar groups={groups.map((g) => g.group)}>
        <PollingRefresh
          polling={polling}
          hint={TABLE_POLL_HINT}
        />
      </GroupJumpBar>
      {loading ? (
        <PageSpinner />
      ) : groups.length > 0 ? (
        // Two tables abreast only where both get their least width (300 px and the panel's
        // padding): the open sidebar leaves too little for that in the smallest window.
        <div className="grid grid-cols-1 gap-5 @min-[44rem]:grid-cols-2">
          {groups.map((g) => (
            <GroupTable key={g.group} standing={g} teamName={teamName} />
          ))}
        </div>
      ) : (
        <EmptyNote text="暂无积分数据（小组赛开始后自动统计）" />
      )}
      <p className="m-0 text-[11px] text-[var(--text-muted)]">
        积分规则：胜 3 平 1 负 0；同分依次比净胜球、进球数。最佳第三精确排名以官方为准。
      </p>
    </div>
  );
}
