import { useMemo, useState } from 'react';
import { scheduleApi } from '../../../api/commands';
import type { Match } from '../../../api/types';
import { keepIfSame } from '../../../match/sameData';
import { usePolling } from '../../../match/usePolling';
import { useTeams } from '../../../match/useTeams';
import { useSpoilerStore } from '../../../stores/spoilerStore';
import { EmptyState } from '../EmptyState';
import { PageRefresh } from '../PageRefresh';
import { PAGE_POLL_MS, SCHEDULE_READY } from '../polling';
import { Spinner } from '../Spinner';
import { groupOptions, matchPasses, stageOptions, type ScheduleFilterState } from './scheduleFilter';
import { ScheduleFilterBar } from './ScheduleFilterBar';
import { ScheduleTable } from './ScheduleTable';

/** The whole tournament in one table, narrowed by group, stage and a keyword. */
export function SchedulePage() {
  const [matches, setMatches] = useState<Match[]>([]);
  const [loading, setLoading] = useState(true);
  const [filter, setFilter] = useState<ScheduleFilterState>({ keyword: '' });
  // The shared hook rereads the names on "schedule-ready" too, so rows that
  // showed bare codes before the first import get their names once it lands.
  const { teamName: name } = useTeams();
  const spoilerFree = useSpoilerStore((s) => s.spoilerFree);

  const polling = usePolling(
    async () => {
      try {
        const fresh = await scheduleApi.getSchedule();
        setMatches((shown) => keepIfSame(shown, fresh));
      } catch {
        // Keep the list shown.
      } finally {
        setLoading(false);
      }
    },
    PAGE_POLL_MS,
    SCHEDULE_READY,
  );

  const shown = useMemo(() => matches.filter((m) => matchPasses(m, filter, name)), [matches, filter, name]);
  const groups = useMemo(() => groupOptions(matches), [matches]);
  const stages = useMemo(() => stageOptions(matches), [matches]);

  let body;
  if (loading) body = <Spinner />;
  else if (shown.length === 0) body = <EmptyState text="暂无赛程数据（首次启动会自动联网预载）" />;
  else body = <ScheduleTable matches={shown} name={name} spoilerFree={spoilerFree} />;

  return (
    <div className="flex flex-col gap-4">
      <ScheduleFilterBar
        filter={filter}
        onChange={setFilter}
        groups={groups}
        stages={stages}
        refresh={<PageRefresh polling={polling} />}
      />
      <div className="overflow-hidden rounded-2xl border border-[var(--border)] bg-[var(--card)]">
        {body}
        <div className="flex flex-wrap justify-between gap-2 border-t border-[var(--border)] px-4 py-2.5 text-[12px] text-[var(--text-muted)]">
          <span data-testid="schedule-count">{`共 ${matches.length} 场 · 当前显示 ${shown.length} 场`}</span>
          <span>全程北京时间 UTC+8 · 与 FIFA 无关</span>
        </div>
      </div>
    </div>
  );
}
