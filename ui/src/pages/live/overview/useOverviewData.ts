import { useState } from 'react';
import { scheduleApi, scoreApi, standingsApi } from '../../../api/commands';
import { earlyOr } from '../../../api/earlyReads';
import type { GroupStanding, Match, Overview } from '../../../api/types';
import { usePolling } from '../../../match/usePolling';
import { PAGE_POLL_MS, SCHEDULE_READY } from '../polling';

interface OverviewData {
  overview: Overview | null;
  matches: Match[];
  standings: GroupStanding[];
}

/**
 * The overview's three reads, polled together. Without the overview or the
 * schedule the run is dropped and the page keeps what it shows; standings are
 * only a side panel, so their failure counts as "none yet".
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
      setData({ overview, matches, standings });
    } catch {
      // Keep what is shown.
    } finally {
      setLoading(false);
    }
  };

  const polling = usePolling(fetchAll, PAGE_POLL_MS, SCHEDULE_READY);
  return { ...data, loading, polling };
}
