import { useEffect, useState } from 'react';
import { scheduleApi, scoreApi, standingsApi } from '../../../api/commands';
import { earlyOr } from '../../../api/earlyReads';
import { onScheduleReady } from '../../../api/scheduleOutcome';
import type { GroupStanding, Match, Overview } from '../../../api/types';
import { keepIfSame } from '../../../match/sameData';
import { usePolling } from '../../../match/usePolling';
import { PAGE_POLL_MS } from '../polling';

interface OverviewData {
  overview: Overview | null;
  matches: Match[];
  standings: GroupStanding[];
}

/**
 * The overview's three reads, polled together and read again on every schedule
 * newer than what they show. Without the overview or the schedule the run is
 * dropped and the page keeps what it shows; standings are only a side panel,
 * so their failure counts as "none yet".
 */
export function useOverviewData() {
  const [data, setData] = useState<OverviewData>({ overview: null, matches: [], standings: [] });
  const [loading, setLoading] = useState(true);

  const fetchAll = async () => {
    try {
      const [overview, matches, standings] = await Promise.all([
        earlyOr('get_overview', () => scoreApi.getOverview()),
        earlyOr('get_schedule', () => scheduleApi.getSchedule()),
        earlyOr('get_standings', () => standingsApi.getStandings()).catch((): GroupStanding[] => []),
      ]);
      setData((shown) => keepIfSame(shown, { overview, matches, standings }));
    } catch {
      // Keep what is shown.
    } finally {
      setLoading(false);
    }
  };

  const polling = usePolling(fetchAll, PAGE_POLL_MS);
  // The first run (just started by the polling) reads data at least as new as the latest
  // "schedule-ready" known now; every newer one, however late the page learns of it, reads again.
  const { refreshNow } = polling;
  useEffect(() => onScheduleReady(() => void refreshNow().catch(() => {})), [refreshNow]);
  return { ...data, loading, polling };
}
