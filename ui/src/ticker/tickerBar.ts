import { scoreApi } from '../api/commands';
import type { Overview } from '../api/types';
import { cancelShowAttempts, TICKER_BACKGROUND } from '../app/bootstrap';
import { currentWindow } from '../bridge/native';
import { el, setText, textNode, xIcon } from './dom';
import { watchTeamNames } from './teamNames';
import { tickerContent, type TickerContent } from './tickerContent';

export const TICKER_POLL_MS = 15_000;
const CLOCK_MS = 1000;
const ignore = () => {};

export interface TickerBar {
  /** Stops the timers and the subscription and takes the bar out of the document. */
  destroy(): void;
}

type Name = (code: string) => string;

/** One of the strip's three middle parts; `update` only rewrites its text nodes. */
interface View {
  kind: TickerContent['kind'];
  nodes: Node[];
  update(content: TickerContent, name: Name): void;
}

function liveView(): View {
  const dot = el('span', 'h-2 w-2 shrink-0 rounded-full bg-[var(--wc-red)]');
  dot.dataset.testid = 'ticker-live-dot';
  const [home, score, away, othersText] = [textNode(), textNode(), textNode(), textNode()];
  const line = el('span', 'min-w-0 truncate', home, ' ', el('b', 'tabular-nums', score), ' ', away);
  line.dataset.testid = 'ticker-live';
  const others = el('span', 'shrink-0 text-[var(--text-muted)]', othersText);
  return {
    kind: 'live',
    nodes: [dot, line],
    update(content, name) {
      if (content.kind !== 'live') return;
      const { match } = content;
      setText(home, name(match.home));
      setText(score, `${match.homeScore ?? 0}-${match.awayScore ?? 0}`);
      setText(away, name(match.away));
      if (content.others > 0) {
        setText(othersText, `+${content.others}`);
        if (!others.isConnected) line.after(others);
      } else {
        others.remove();
      }
    },
  };
}

function nextView(): View {
  const [countdown, teams] = [textNode(), textNode()];
  const clock = el('span', 'shrink-0 font-semibold tabular-nums text-[var(--wc-gold)]', countdown);
  clock.dataset.testid = 'ticker-countdown';
  return {
    kind: 'next',
    nodes: [clock, el('span', 'min-w-0 truncate text-[var(--text-secondary)]', teams)],
    update(content, name) {
      if (content.kind !== 'next') return;
      setText(countdown, content.countdown);
      setText(teams, `${name(content.match.home)} vs ${name(content.match.away)}`);
    },
  };
}

function noneView(): View {
  return { kind: 'none', nodes: [el('span', 'text-[var(--text-muted)]', '暂无比赛')], update: ignore };
}

const VIEWS = { live: liveView, next: nextView, none: noneView };

function hideWindow() {
  cancelShowAttempts();
  currentWindow.hide().catch(ignore);
}

function hideButton(): HTMLButtonElement {
  const button = el('button', 'flex h-5 w-5 shrink-0 cursor-pointer items-center justify-center border-0 bg-transparent p-0', xIcon(14, 'var(--text-muted)'));
  button.type = 'button';
  button.title = '隐藏悬浮条';
  // A press on the button must not reach the bar, or it would start a drag.
  button.addEventListener('mousedown', (e) => e.stopPropagation());
  button.addEventListener('click', hideWindow);
  return button;
}

/**
 * The floating score strip: the first live match, the next kickoff, or
 * nothing. It polls the overview and ticks a clock until `destroy`; a throw
 * while drawing destroys the bar and hands the error to `onError`.
 */
export function createTickerBar(parent: HTMLElement, onError: (error: unknown) => void): TickerBar {
  console.log('[terrace] TickerBar mounted');
  document.documentElement.style.background = TICKER_BACKGROUND;
  document.body.style.background = TICKER_BACKGROUND;

  let overview: Overview | null = null;
  let now = Date.now();
  let view: View | undefined;
  let running = true;

  const middle = el('div', 'flex min-w-0 flex-1 items-center gap-2');
  middle.dataset.testid = 'ticker-content';
  const bar = el(
    'div',
    'flex h-screen cursor-grab items-center gap-2 rounded-[10px] border border-[var(--border-secondary)] px-3 text-[13px] text-[var(--text-primary)] select-none',
    el('span', 'shrink-0 font-semibold text-[var(--wc-green)]', '看台'),
    middle,
    hideButton(),
  );
  bar.style.background = 'rgba(10, 15, 13, 0.86)';
  bar.dataset.testid = 'ticker-bar';
  bar.addEventListener('mousedown', (e) => {
    if (e.buttons === 1) currentWindow.startDragging().catch(ignore);
  });

  const destroy = () => {
    running = false;
    clearInterval(poll);
    clearInterval(clock);
    names.stop();
    bar.remove();
  };

  // The middle part is rebuilt only when what it shows changes kind; the
  // clock's ticks and new answers only rewrite text.
  const render = () => {
    if (!running) return;
    try {
      const content = tickerContent(overview, now);
      if (view?.kind !== content.kind) {
        view = VIEWS[content.kind]();
        middle.replaceChildren(...view.nodes);
      }
      view.update(content, names.name);
    } catch (error) {
      destroy();
      onError(error);
    }
  };

  // A failed fetch keeps showing what the last one brought.
  const fetchOverview = () =>
    scoreApi.getOverview().then((answer) => {
      overview = answer;
      render();
    }, ignore);

  const names = watchTeamNames(render);
  const poll = setInterval(fetchOverview, TICKER_POLL_MS);
  const clock = setInterval(() => {
    now = Date.now();
    render();
  }, CLOCK_MS);
  parent.append(bar);
  render();
  fetchOverview();
  return { destroy };
}
