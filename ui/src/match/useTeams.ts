import { useCallback, useEffect, useMemo, useState } from 'react';
import { scheduleApi } from '../api/commands';
import { earlyOr } from '../api/earlyReads';
import type { Team } from '../api/types';
import { listen, type Unlisten } from '../bridge/native';

/** The list of teams, refetched whenever the core reports a fresh schedule. */
export function useTeams() {
  const [teams, setTeams] = useState<Team[]>([]);
  const [teamsLoaded, setTeamsLoaded] = useState(false);

  useEffect(() => {
    let mounted = true;
    let unlisten: Unlisten | undefined;
    const fetchTeams = (first = false) =>
      (first ? earlyOr('get_teams', () => scheduleApi.getTeams()) : scheduleApi.getTeams()).then(
        (list) => mounted && setTeams(list),
        () => {},
      );
    fetchTeams(true).finally(() => mounted && setTeamsLoaded(true));
    listen('schedule-ready', () => void fetchTeams()).then(
      (stop) => (mounted ? (unlisten = stop) : stop()),
      () => {},
    );
    return () => {
      mounted = false;
      unlisten?.();
    };
  }, []);

  const names = useMemo(() => new Map(teams.map((t) => [t.code.toUpperCase(), t.nameZh])), [teams]);
  const teamName = useCallback((code: string) => names.get(code.toUpperCase()) ?? code, [names]);

  return { teams, teamName, teamsLoaded };
}
