import type { Match } from '../../../api/types';
import { isShownLive } from '../../../match/shownLive';
import { stageLabel } from '../../../match/stages';
import { TeamFlag } from '../../../match/TeamFlag';
import { kickoffParts } from '../kickoff';
import { LiveDot } from '../../../match/LiveDot';

const FLAG = { width: 24, height: 16 };

interface Props {
  match: Match;
  name: (code: string) => string;
  spoilerFree: boolean;
  /** The clock (ms) that decides whether a row stored live is still being played. */
  now: number;
}

function StageTag({ match }: { match: Match }) {
  const color = match.group ? 'var(--wc-info)' : 'var(--wc-gold)';
  return (
    <span
      className="inline-block whitespace-nowrap rounded px-1.5 py-0.5 text-[11px]"
      style={{ color, background: `color-mix(in srgb, ${color} 15%, transparent)` }}
    >
      {match.group ? `${match.group} 组` : stageLabel(match.stage)}
    </span>
  );
}

function ScoreCell({ match, time, spoilerFree, live }: { match: Match; time: string; spoilerFree: boolean; live: boolean }) {
  // A row stored live past the longest match shows its last stored score with
  // no word under it: it is not on, and nothing says it is over.
  const stale = match.status === 'LIVE' && !live;
  if (!spoilerFree && match.homeScore != null && match.awayScore != null) {
    return (
      <>
        <div className="font-score text-[15px] font-bold tabular-nums" style={{ color: live ? 'var(--wc-green)' : undefined }}>
          {match.homeScore} - {match.awayScore}
        </div>
        {!stale && (
          <div className="text-[10px]" style={{ color: live ? 'var(--wc-red)' : 'var(--wc-gold)' }}>
            {live ? 'LIVE' : '完场'}
          </div>
        )}
      </>
    );
  }
  const masked = spoilerFree && match.status === 'FINISHED';
  return <span className="text-[var(--text-muted)]">{masked ? '··' : time || 'VS'}</span>;
}

/** One match of the schedule table. */
export function ScheduleRow({ match, name, spoilerFree, now }: Props) {
  const { date, time } = kickoffParts(match.beijingKickoff);
  const live = isShownLive(match, now);
  return (
    <tr className="border-t border-[var(--border)] hover:bg-[var(--card-2)]">
      <td className="whitespace-nowrap px-3 py-2">
        {live ? (
          <span className="flex items-center gap-1.5 text-[var(--wc-red)]">
            <LiveDot />
            进行中
          </span>
        ) : (
          <span className="font-score tabular-nums text-[var(--text-primary)]">{time || '--:--'}</span>
        )}
        <div className="text-[11px] text-[var(--text-muted)]">{date}</div>
      </td>
      <td className="px-3 py-2">
        <StageTag match={match} />
      </td>
      <td className="px-3 py-2">
        <span className="flex items-center justify-end gap-2">
          <span className="max-w-[8rem] truncate text-[var(--text-primary)]" title={name(match.home)}>
            {name(match.home)}
          </span>
          <TeamFlag code={match.home} size={FLAG} />
        </span>
      </td>
      <td className="whitespace-nowrap px-3 py-2 text-center" data-testid="schedule-score">
        <ScoreCell match={match} time={time} spoilerFree={spoilerFree} live={live} />
      </td>
      <td className="px-3 py-2">
        <span className="flex items-center gap-2">
          <TeamFlag code={match.away} size={FLAG} />
          <span className="max-w-[8rem] truncate text-[var(--text-primary)]" title={name(match.away)}>
            {name(match.away)}
          </span>
        </span>
      </td>
      <td className="px-3 py-2">
        <span className="block max-w-[10rem] truncate text-[12px] text-[var(--text-muted)]" title={match.venue}>
          {match.venue}
        </span>
      </td>
    </tr>
  );
}
