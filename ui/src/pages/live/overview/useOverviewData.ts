import { useState } from 'react';
import { scheduleApi, scoreApi, standingsApi } from '../../../api/commands';
import { arrivedEarly, earlyOr } from '../../../api/earlyReads';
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
/**
 * The first screen's answers when they all came in before the page mounted, so
 * that the layout and the data reach the screen in the same frame.
 */
function arrivedData(): OverviewData | null {
  const overview = arrivedEarly<Overview>('get_overview');
  const matches = arrivedEarly<Match[]>('get_schedule');
  const standings = arrivedEarly<GroupStanding[]>('get_standings');
  return overview && matches && standings ? { overview, matches, standings } : null;
}

export function useOverviewData() {
  const [arrived] = useState(arrivedData);
  const [data, setData] = useState<OverviewData>(arrived ?? { overview: null, matches: [], standings: [] });
  const [loading, setLoading] = useState(arrived === null);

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
