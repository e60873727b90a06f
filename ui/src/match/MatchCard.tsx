import { useState, type KeyboardEvent } from 'react';
import { ChevronRight, Sparkles } from 'lucide-react';
import type { Match } from '../api/types';
import { useSpoilerStore } from '../stores/spoilerStore';
import { matchCardView, type SideView } from './matchCardView';
import { TeamFlag } from './TeamFlag';

const ROW_FLAG = { width: 28, height: 20 };

interface Props {
  match: Match;
  teamName: (code: string) => string;
  /** The page's clock (ms): a row stored live long past its kickoff is not shown as live. */
  now: number;
  onClick?: () => void;
}

function TeamRow({ code, name, view }: { code: string; name: string; view: SideView }) {
  return (
    <div className="flex items-center gap-2.5">
      <TeamFlag code={code} size={ROW_FLAG} />
      <span
        className="min-w-0 flex-1 truncate"
        style={{ color: view.dimmed ? 'var(--text-secondary)' : 'var(--text-primary)' }}
        data-dimmed={view.dimmed || undefined}
        title={name}
      >
        {name}
      </span>
      <span className="font-score text-[20px] font-bold tabular-nums" style={{ color: view.scoreColor }}>
        {view.score}
      </span>
    </div>
  );
}

export function MatchCard({ match, teamName, now, onClick }: Props) {
  const spoilerFree = useSpoilerStore((s) => s.spoilerFree);
  const [hovered, setHovered] = useState(false);
  const view = matchCardView(match, spoilerFree, now);
  const interactive = onClick !== undefined;

  const borderColor =
    interactive && hovered
      ? 'var(--accent)'
      : view.live
        ? 'color-mix(in srgb, var(--wc-red) 30%, transparent)'
        : 'var(--border)';

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'Enter' || e.key === ' ') {
      e.preventDefault();
      onClick?.();
    }
  };

  return (
    <div
      className="rounded-xl p-4"
      style={{
        background: view.live ? 'var(--card-2)' : 'var(--card)',
        border: `1px solid ${borderColor}`,
        cursor: interactive ? 'pointer' : undefined,
      }}
      {...(interactive && {
        role: 'button',
        tabIndex: 0,
        title: '查看 AI 分析',
        onClick,
        onKeyDown,
        onMouseEnter: () => setHovered(true),
        onMouseLeave: () => setHovered(false),
      })}
    >
      <div className="mb-3 flex items-center gap-2 text-[11px]">
        {/* Cut short in a narrow card: the hover title shows the whole line with the venue. */}
        <span className="min-w-0 flex-1 truncate text-[var(--text-muted)]" title={view.topLine} data-testid="match-place">
          {view.topLine}
        </span>
        <span className="flex shrink-0 items-center gap-1" style={{ color: view.status.color }}>
          {view.live && <span className="inline-block h-1.5 w-1.5 rounded-full bg-[var(--wc-red)]" />}
          {view.status.text}
        </span>
      </div>
      <div className="flex flex-col gap-2.5">
        <TeamRow code={match.home} name={teamName(match.home)} view={view.home} />
        <TeamRow code={match.away} name={teamName(match.away)} view={view.away} />
      </div>
      {interactive && (
        <div className="mt-3 flex items-center justify-end border-t border-[var(--border)] pt-2 text-[11px] text-[var(--text-muted)]">
          <Sparkles size={12} className="text-[var(--wc-gold)]" />
          {' AI 分析'}
          <ChevronRight size={12} />
        </div>
      )}
    </div>
  );
}
