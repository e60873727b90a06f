import { useState } from 'react';
import { scheduleApi, scoreApi } from '../../../api/commands';
import type { Match } from '../../../api/types';
import { MatchCard } from '../../../match/MatchCard';
import { keepIfSame } from '../../../match/sameData';
import { useLiveNow } from '../../../match/useLiveNow';
import { usePolling } from '../../../match/usePolling';
import { useTeams } from '../../../match/useTeams';
import { EmptyState } from '../EmptyState';
import { PageRefresh } from '../PageRefresh';
import { PAGE_POLL_MS, SCHEDULE_READY } from '../polling';
import { Spinner } from '../Spinner';
import { useOpenAnalysis } from '../useOpenAnalysis';
import { matchesOfStatus, statusTabs, type StatusKey } from './statusTabs';
import { StatusTabBar } from './StatusTabBar';

/** Every match by status, with the core asked for fresh scores on each refresh. */
export function ScoresPage() {
  const [matches, setMatches] = useState<Match[]>([]);
  const [loading, setLoading] = useState(true);
  const [status, setStatus] = useState<StatusKey>('all');
  const { teamName } = useTeams();
  const openAnalysis = useOpenAnalysis();
  // Tabs and cards judge live rows by the same moment.
  const now = useLiveNow(matches);

  const polling = usePolling(
    async () => {
      try {
        // The core only reaches out while a match is on; whatever it answers,
        // the stored schedule is what this page shows.
        await scoreApi.refreshScores().catch(() => {});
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

  const shown = matchesOfStatus(matches, status, now);
  let body;
  if (loading && matches.length === 0) body = <Spinner />;
  else if (shown.length === 0) body = <EmptyState text="该状态下暂无比赛" />;
  else {
    body = (
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3" data-testid="score-cards">
        {shown.map((m) => (
          <MatchCard key={m.id} match={m} teamName={teamName} now={now} onClick={() => openAnalysis(m.id)} />
        ))}
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center gap-2">
        <div className="min-w-0 flex-1">
          <StatusTabBar tabs={statusTabs(matches, now)} selected={status} onSelect={setStatus} />
        </div>
        <PageRefresh polling={polling} />
      </div>
      {body}
      <p className="m-0 text-center text-[12px] text-[var(--text-muted)]">数据可能有延迟，仅供参考 · 纯资讯，与 FIFA 无关</p>
    </div>
  );
}
