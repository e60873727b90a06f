import { useState, type KeyboardEvent } from 'react';
import { AlarmClock, ChevronRight, CircleDot, Sparkles } from 'lucide-react';
import type { Match } from '../../../api/types';
import { TeamFlag } from '../../../match/TeamFlag';
import { LiveDot } from '../../../match/LiveDot';

const FLAG = { width: 64, height: 44 };

interface Props {
  match: Match;
  live: boolean;
  teamName: (code: string) => string;
  spoilerFree: boolean;
  onClick: () => void;
}

function Side({ code, name }: { code: string; name: string }) {
  return (
    <div className="flex min-w-0 flex-1 flex-col items-center gap-2">
      <TeamFlag code={code} size={FLAG} />
      <span className="max-w-full truncate text-[15px] font-semibold text-[var(--text-primary)]" title={name}>
        {name}
      </span>
    </div>
  );
}

function Pill({ live }: { live: boolean }) {
  const color = live ? 'var(--wc-red)' : 'var(--wc-gold)';
  return (
    <span
      className="flex shrink-0 items-center gap-1.5 rounded-full px-2.5 py-0.5 text-[12px] font-medium"
      style={{ color, background: `color-mix(in srgb, ${color} 15%, transparent)` }}
    >
      {live ? (
        <>
          <LiveDot />
          LIVE · 进行中
        </>
      ) : (
        <>
          <AlarmClock size={12} />
          {' 下一场关注'}
        </>
      )}
    </span>
  );
}

/** The one match the overview puts first: the live one, else the next to kick off. */
export function FeaturedMatchCard({ match, live, teamName, spoilerFree, onClick }: Props) {
  const [hovered, setHovered] = useState(false);
  const showScore = !spoilerFree && match.homeScore != null && match.awayScore != null;
  const place = match.venue || match.beijingKickoff;
  // Cut short in a narrow window: the hover title shows the whole line with the venue.
  const placeLine = `${match.group ? `${match.group} 组 · ` : ''}${place}`;

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      onClick();
    }
  };

  return (
    <div
      role="button"
      tabIndex={0}
      title="查看 AI 分析"
      data-testid="featured-match"
      className="field-lines cursor-pointer rounded-2xl bg-[var(--card-2)] p-5 lg:col-span-2"
      style={{ border: `1px solid ${hovered ? 'var(--accent)' : 'var(--border-secondary)'}` }}
      onClick={onClick}
      onKeyDown={onKeyDown}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <div className="flex items-center gap-3">
        <Pill live={live} />
        <span className="min-w-0 flex-1 truncate text-right text-[12px] text-[var(--text-muted)]" title={placeLine} data-testid="match-place">
          {placeLine}
        </span>
      </div>

      <div className="my-5 flex items-center gap-4">
        <Side code={match.home} name={teamName(match.home)} />
        <div className="flex shrink-0 flex-col items-center gap-1">
          {showScore ? (
            <span className="font-score text-[48px] font-bold leading-none tabular-nums lg:text-[60px]" data-testid="featured-score">
              {match.homeScore}
              <span className="text-[var(--text-muted)]"> - </span>
              {match.awayScore}
            </span>
          ) : (
            <span className="font-score text-[36px] font-bold leading-none text-[var(--text-muted)]" data-testid="featured-score">
              VS
            </span>
          )}
          {live ? (
            <span className="flex items-center gap-1 text-[12px] text-[var(--wc-red)]">
              <CircleDot size={12} />
              {' 进行中'}
            </span>
          ) : (
            <span className="text-[12px] text-[var(--text-secondary)]">{match.beijingKickoff}</span>
          )}
        </div>
        <Side code={match.away} name={teamName(match.away)} />
      </div>

      <div className="flex items-center justify-center gap-1 text-[11px] text-[var(--text-muted)]">
        <Sparkles size={12} className="text-[var(--wc-gold)]" />
        {' 点击查看 AI 分析'}
        <ChevronRight size={12} />
      </div>
    </div>
  );
}
