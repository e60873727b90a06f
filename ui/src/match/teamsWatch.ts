import { scheduleApi } from '../api/commands';
import type { Team } from '../api/types';
import { listen, type Unlisten } from '../bridge/native';

/** The Chinese name of a team by its code, or the code while the list lacks it. */
export function teamNameLookup(teams: readonly Team[]): (code: string) => string {
  const names = new Map(teams.map((t) => [t.code.toUpperCase(), t.nameZh]));
  return (code) => names.get(code.toUpperCase()) ?? code;
}

export interface TeamsWatch {
  /** Settles once the first read has answered or failed. */
  first: Promise<void>;
  stop(): void;
}

/**
 * Reads the list of teams at once (through `firstRead`) and again whenever the
 * core reports a fresh schedule, handing each list to `onList` until `stop`.
 * Framework-free, so the ticker window can use it without React.
 */
export function watchTeams(
  onList: (teams: Team[]) => void,
  firstRead: () => Promise<Team[]> = () => scheduleApi.getTeams(),
): TeamsWatch {
  let running = true;
  let unlisten: Unlisten | undefined;
  const take = (read: Promise<Team[]>) =>
    read.then(
      (teams) => {
        if (running) onList(teams);
      },
      () => {},
    );
  const first = take(firstRead());
  // The subscription may settle after `stop`; it is then dropped at once.
  listen('schedule-ready', () => void take(scheduleApi.getTeams())).then(
    (stop) => (running ? (unlisten = stop) : stop()),
    () => {},
  );
  return {
    first,
    stop() {
      running = false;
      unlisten?.();
      unlisten = undefined;
    },
  };
}
