import { useEffect, useState } from 'react';
import { scheduleApi } from '../../api/commands';
import type { Match, Team } from '../../api/types';

/** One opening of a team's drawer; each click on a tile makes a new one. */
export interface TeamOpening {
  team: Team;
}

/**
 * The matches of the team whose drawer is open, fetched afresh at each
 * opening. An answer for an opening that is no longer the current one is
 * dropped, so the drawer never lists another team's matches under this
 * team's name; a failure counts as no matches.
 */
export function useTeamSchedule(opening: TeamOpening | undefined) {
  const [answer, setAnswer] = useState<{ opening?: TeamOpening; matches: Match[] }>({ matches: [] });

  useEffect(() => {
    if (!opening) return;
    let current = true;
    scheduleApi
      .getSchedule({ team: opening.team.code })
      .catch((): Match[] => [])
      .then((matches) => current && setAnswer({ opening, matches }));
    return () => {
      current = false;
    };
  }, [opening]);

  return { matches: answer.matches, loading: opening !== undefined && answer.opening !== opening };
}
