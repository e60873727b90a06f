import { useEffect, useState, type MouseEvent } from 'react';
import { X } from 'lucide-react';
import { scoreApi } from '../api/commands';
import type { Overview } from '../api/types';
import { cancelShowAttempts } from '../app/bootstrap';
import { currentWindow } from '../bridge/native';
import { useTeams } from '../match/useTeams';
import { tickerContent } from './tickerContent';

export const TICKER_POLL_MS = 15_000;
const CLOCK_MS = 1000;
const BACKGROUND = '#0a0f0d';
const ignore = () => {};

function startDrag(e: MouseEvent) {
  if (e.buttons === 1) currentWindow.startDragging().catch(ignore);
}

function hideWindow() {
  cancelShowAttempts();
  currentWindow.hide().catch(ignore);
}

/** The floating score strip: the first live match, the next kickoff, or nothing. */
export function TickerBar() {
  const [overview, setOverview] = useState<Overview | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const { teamName } = useTeams();

  useEffect(() => {
    console.log('[terrace] TickerBar mounted');
    document.documentElement.style.background = BACKGROUND;
    document.body.style.background = BACKGROUND;
  }, []);

  useEffect(() => {
    let mounted = true;
    // A failed fetch keeps showing what the last one brought.
    const fetchOverview = () => scoreApi.getOverview().then((o) => mounted && setOverview(o), ignore);
    fetchOverview();
    const poll = setInterval(fetchOverview, TICKER_POLL_MS);
    const clock = setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => {
      mounted = false;
      clearInterval(poll);
      clearInterval(clock);
    };
  }, []);

  const content = tickerContent(overview, now);
  let middle;
  if (content.kind === 'live') {
    const { match, others } = content;
    middle = (
      <>
        <span className="h-2 w-2 shrink-0 rounded-full bg-[var(--wc-red)]" data-testid="ticker-live-dot" />
        <span className="min-w-0 truncate" data-testid="ticker-live">
          {teamName(match.home)}{' '}
          <b className="tabular-nums">
            {match.homeScore ?? 0}-{match.awayScore ?? 0}
          </b>{' '}
          {teamName(match.away)}
        </span>
        {others > 0 && <span className="shrink-0 text-[var(--text-muted)]">+{others}</span>}
      </>
    );
  } else if (content.kind === 'next') {
    middle = (
      <>
        <span className="shrink-0 font-semibold tabular-nums text-[var(--wc-gold)]" data-testid="ticker-countdown">
          {content.countdown}
        </span>
        <span className="min-w-0 truncate text-[var(--text-secondary)]">
          {teamName(content.match.home)} vs {teamName(content.match.away)}
        </span>
      </>
    );
  } else {
    middle = <span className="text-[var(--text-muted)]">暂无比赛</span>;
  }

  return (
    <div
      className="flex h-screen cursor-grab items-center gap-2 rounded-[10px] border border-[var(--border-secondary)] px-3 text-[13px] text-[var(--text-primary)] select-none"
      style={{ background: 'rgba(10, 15, 13, 0.86)' }}
      onMouseDown={startDrag}
      data-testid="ticker-bar"
    >
      <span className="shrink-0 font-semibold text-[var(--wc-green)]">看台</span>
      <div className="flex min-w-0 flex-1 items-center gap-2" data-testid="ticker-content">
        {middle}
      </div>
      <button
        type="button"
        title="隐藏悬浮条"
        className="flex h-5 w-5 shrink-0 cursor-pointer items-center justify-center border-0 bg-transparent p-0"
        onMouseDown={(e) => e.stopPropagation()}
        onClick={hideWindow}
      >
        <X size={14} color="var(--text-muted)" />
      </button>
    </div>
  );
}
