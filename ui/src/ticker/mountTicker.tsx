import { StrictMode } from 'react';
import type { Root } from 'react-dom/client';
import { RenderBoundary } from '../app/RenderBoundary';
import { TICKER_BACKGROUND } from '../app/bootstrap';
import { TickerBar } from './TickerBar';

/** The ticker's own error panel: the same texts as the main window's, without the widget library. */
export function TickerErrorPanel({ message, onRetry }: { message: string; onRetry: () => void }) {
  return (
    <div role="alert" className="flex h-full items-center gap-2 px-3 text-[13px] text-[var(--text-primary)]">
      <span className="shrink-0 font-semibold text-[var(--wc-red)]">页面出错了</span>
      <span className="min-w-0 flex-1 truncate text-[var(--text-muted)]">{message}</span>
      <button
        type="button"
        className="shrink-0 cursor-pointer rounded bg-[var(--wc-green)] px-2 text-[var(--bg-primary)]"
        onClick={onRetry}
      >
        重试
      </button>
    </div>
  );
}

/**
 * Renders the ticker view into the root: the dark background on the document,
 * the body and the root, no theme provider, no agreement gate and no router.
 */
export function mountTicker(root: Root, rootElement: HTMLElement): void {
  for (const el of [document.documentElement, document.body, rootElement]) {
    el.style.background = TICKER_BACKGROUND;
  }
  rootElement.style.minHeight = '100vh';
  root.render(
    <StrictMode>
      <RenderBoundary fallback={(message, retry) => <TickerErrorPanel message={message} onRetry={retry} />}>
        <TickerBar />
      </RenderBoundary>
    </StrictMode>,
  );
}
