import { scheduleApi } from '../api/commands';
import { listen, type Unlisten } from '../bridge/native';

export interface TeamNames {
  /** The Chinese name of a team, or its code while the list lacks it. */
  name(code: string): string;
  stop(): void;
}

/**
 * Keeps the list of team names, fetched at once and again whenever the core
 * reports a fresh schedule; `onChange` runs after each list that arrives.
 */
export function watchTeamNames(onChange: () => void): TeamNames {
  let names = new Map<string, string>();
  let running = true;
  let unlisten: Unlisten | undefined;

  const fetchTeams = () =>
    scheduleApi.getTeams().then(
      (teams) => {
        if (!running) return;
        names = new Map(teams.map((t) => [t.code.toUpperCase(), t.nameZh]));
        onChange();
      },
      () => {},
    );
  fetchTeams();
  // The subscription may settle after `stop`; it is then dropped at once.
  listen('schedule-ready', () => void fetchTeams()).then(
    (stop) => (running ? (unlisten = stop) : stop()),
    () => {},
  );

  return {
    name: (code) => names.get(code.toUpperCase()) ?? code,
    stop() {
      running = false;
      unlisten?.();
      unlisten = undefined;
    },
  };
}
