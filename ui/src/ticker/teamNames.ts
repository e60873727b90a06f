import { teamNameLookup, watchTeams } from '../match/teamsWatch';

export interface TeamNames {
  /** The Chinese name of a team, or its code while the list lacks it. */
  name(code: string): string;
  stop(): void;
}

/** Keeps the team names current; `onChange` runs after each list that arrives. */
export function watchTeamNames(onChange: () => void): TeamNames {
  let name = teamNameLookup([]);
  const watch = watchTeams((teams) => {
    name = teamNameLookup(teams);
    onChange();
  });
  return { name: (code) => name(code), stop: () => watch.stop() };
}
