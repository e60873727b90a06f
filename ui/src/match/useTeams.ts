import { useEffect, useMemo, useState } from 'react';
import { scheduleApi } from '../api/commands';
import { earlyOr } from '../api/earlyReads';
import type { Team } from '../api/types';
import { teamNameLookup, watchTeams } from './teamsWatch';

/** The list of teams, refetched whenever the core reports a fresh schedule. */
export function useTeams() {
  const [teams, setTeams] = useState<Team[]>([]);
  const [teamsLoaded, setTeamsLoaded] = useState(false);

  useEffect(() => {
    let mounted = true;
    const watch = watchTeams(setTeams, () => earlyOr('get_teams', () => scheduleApi.getTeams()));
    void watch.first.finally(() => mounted && setTeamsLoaded(true));
    return () => {
      mounted = false;
      watch.stop();
    };
  }, []);

  const teamName = useMemo(() => teamNameLookup(teams), [teams]);

  return { teams, teamName, teamsLoaded };
}
