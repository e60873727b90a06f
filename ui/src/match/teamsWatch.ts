import { scheduleApi } from '../api/commands';
import { onScheduleReady } from '../api/scheduleOutcome';
import type { Team } from '../api/types';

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
 * core reports a schedule newer than that read, handing each list to `onList`
 * until `stop`.
 * Framework-free, so the ticker window can use it without React.
 */
export function watchTeams(
  onList: (teams: Team[]) => void,
  firstRead: () => Promise<Team[]> = () => scheduleApi.getTeams(),
): TeamsWatch {
  let running = true;
  const take = (read: Promise<Team[]>) =>
    read.then(
      (teams) => {
        if (running) onList(teams);
      },
      () => {},
    );
  // A "schedule-ready" newer than the first read (one that arrived while an early read was held,
  // or before this page listened) brings another read, like every later one.
  const first = take(firstRead());
  const unsubscribe = onScheduleReady(() => void take(scheduleApi.getTeams()));
  return {
    first,
    stop() {
      running = false;
      unsubscribe();
    },
  };
}
