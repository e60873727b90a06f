import { cloneElement, useEffect, useId, useRef, useState, type ReactElement, type ReactNode } from 'react';

export type TooltipPlacement = 'top' | 'bottom' | 'right';

interface Props {
  title: ReactNode;
  placement?: TooltipPlacement;
  /** Classes of the box around the trigger (it takes the trigger's place in the layout). */
  className?: string;
  /** One element; it gets `aria-describedby` while the tip shows. */
  children: ReactElement<{ 'aria-describedby'?: string }>;
}

// The widget library waits a tenth of a second on hover before showing and before hiding.
export const TOOLTIP_DELAY_MS = 100;

const PLACEMENT: Record<TooltipPlacement, { tip: string; arrow: string }> = {
  top: {
    tip: 'bottom-full left-1/2 mb-2 -translate-x-1/2',
    arrow: 'top-full left-1/2 -mt-1 -translate-x-1/2',
  },
  bottom: {
    tip: 'top-full left-1/2 mt-2 -translate-x-1/2',
    arrow: 'bottom-full left-1/2 -mb-1 -translate-x-1/2',
  },
  right: {
    tip: 'left-full top-1/2 ml-2 -translate-y-1/2',
    arrow: 'right-full top-1/2 -mr-1 -translate-y-1/2',
  },
};

/**
 * A short text shown next to its trigger on hover (after a short delay) and at once on
 * keyboard focus; Escape hides it. While shown it is the trigger's description.
 */
export function Tooltip({ title, placement = 'top', className = 'relative inline-flex', children }: Props) {
  const [open, setOpen] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const id = useId();

  useEffect(() => () => clearTimeout(timer.current), []);

  const later = (next: boolean) => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setOpen(next), TOOLTIP_DELAY_MS);
  };
  const now = (next: boolean) => {
    clearTimeout(timer.current);
    setOpen(next);
  };
  const p = PLACEMENT[placement];

  return (
    <div
      className={`relative ${className}`}
      onMouseEnter={() => later(true)}
      onMouseLeave={() => later(false)}
      onFocus={() => now(true)}
      onBlur={() => now(false)}
      onKeyDown={(e) => e.key === 'Escape' && now(false)}
    >
      {cloneElement(children, { 'aria-describedby': open ? id : undefined })}
      {open && (
        <div
          role="tooltip"
          id={id}
          className={`pointer-events-none absolute z-[1070] ${p.tip} w-max max-w-[250px] min-h-8 min-w-8 rounded-[6px] bg-[var(--w-tooltip-bg)] px-2 py-1.5 text-left text-[13px] leading-[1.5715] break-words text-[var(--w-tooltip-text)] shadow-[0_6px_16px_0_rgba(0,0,0,0.08),0_3px_6px_-4px_rgba(0,0,0,0.12),0_9px_28px_8px_rgba(0,0,0,0.05)]`}
        >
          <span className={`absolute ${p.arrow} h-2 w-2 rotate-45 bg-[var(--w-tooltip-bg)]`} />
          <span className="relative">{title}</span>
        </div>
      )}
    </div>
  );
}
