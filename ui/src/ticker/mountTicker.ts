import { TICKER_BACKGROUND } from '../app/bootstrap';
import { el } from './dom';
import { createTickerBar, type TickerBar } from './tickerBar';

/** The ticker's own error panel: the same texts as the main window's, without the widget library. */
export function tickerErrorPanel(message: string, onRetry: () => void): HTMLElement {
  const retry = el('button', 'shrink-0 cursor-pointer rounded bg-[var(--wc-green)] px-2 text-[var(--bg-primary)]', '重试');
  retry.type = 'button';
  retry.addEventListener('click', onRetry);
  const panel = el(
    'div',
    'flex h-full items-center gap-2 px-3 text-[13px] text-[var(--text-primary)]',
    el('span', 'shrink-0 font-semibold text-[var(--wc-red)]', '页面出错了'),
    el('span', 'min-w-0 flex-1 truncate text-[var(--text-muted)]', message),
    retry,
  );
  panel.setAttribute('role', 'alert');
  return panel;
}

function messageOf(error: unknown): string {
  const message = (error as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message ? message : '未知错误';
}

/**
 * Shows the ticker view in the root: the dark background on the document, the
 * body and the root, no theme attribute, no agreement gate and no router. A
 * bar that fails while drawing is replaced by the error panel, whose retry
 * starts a fresh bar. Returns the teardown.
 */
export function mountTicker(rootElement: HTMLElement): () => void {
  for (const element of [document.documentElement, document.body, rootElement]) {
    element.style.background = TICKER_BACKGROUND;
  }
  rootElement.style.minHeight = '100vh';

  let bar: TickerBar | undefined;
  const start = () => {
    rootElement.replaceChildren();
    bar = createTickerBar(rootElement, (error) => {
      console.error(error);
      bar = undefined;
      rootElement.replaceChildren(tickerErrorPanel(messageOf(error), start));
    });
  };
  start();
  return () => {
    bar?.destroy();
    rootElement.replaceChildren();
  };
}
