import { useLayoutEffect, useRef } from 'react';
import { CLOCK_PHASE_MS, currentSecond, onEverySecond } from './pageTicks';

interface Props {
  /** The text for a wall-clock second (a Date.now() value on a whole second). */
  textAt: (second: number) => string;
  /** When in the second the text turns (see pageTicks). */
  phaseMs?: number;
  /** Must give the box a fixed width and height: the text never sizes it. */
  className: string;
  testId?: string;
}

/**
 * A text that changes every second (the clock, countdowns), drawn so that a
 * change costs one small repaint of its own box and nothing else.
 *
 * The box has a fixed size and holds the text in an absolutely placed face, so
 * a new text is laid out inside the face alone. The face is written directly
 * when the second turns, not re-rendered by React, so a tick runs no component
 * code; and each new text is a new text node, not the old node's data
 * rewritten, which WebKit answers with some twenty display-refresh callbacks.
 */
export function TickingText({ textAt, phaseMs = CLOCK_PHASE_MS, className, testId }: Props) {
  const face = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const element = face.current;
    if (!element) return undefined;
    let shown: string | undefined;
    const draw = (second: number) => {
      const text = textAt(second);
      if (text === shown) return;
      shown = text;
      element.replaceChildren(document.createTextNode(text));
    };
    // The first text is the true one; after that the text turns at its phase.
    draw(currentSecond());
    return onEverySecond(() => draw(currentSecond(phaseMs)), phaseMs);
  }, [textAt, phaseMs]);

  return (
    <div className={`ticking-text ${className}`} data-testid={testId}>
      <span className="ticking-face" ref={face} />
    </div>
  );
}
