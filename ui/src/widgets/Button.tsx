import type { ButtonHTMLAttributes, ReactNode } from 'react';

export type ButtonVariant = 'default' | 'text' | 'link';

interface Props extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: 'middle' | 'small';
  /** Full width of the parent. */
  block?: boolean;
  icon?: ReactNode;
}

const BASE =
  'relative inline-flex shrink-0 items-center justify-center gap-2 whitespace-nowrap border border-solid ' +
  'font-[inherit] text-[13px] leading-[1.5715] font-normal select-none cursor-pointer ' +
  'transition-[color,background-color,border-color] duration-200 outline-none ' +
  'focus-visible:outline-3 focus-visible:outline-offset-1 focus-visible:outline-[var(--w-primary-border)] ' +
  'disabled:cursor-not-allowed';

const VARIANTS: Record<ButtonVariant, string> = {
  default:
    'border-[var(--w-border)] bg-[var(--w-bg-container)] text-[var(--w-text)] shadow-[0_2px_0_rgba(0,0,0,0.02)] ' +
    'enabled:hover:border-[var(--w-primary-hover)] enabled:hover:text-[var(--w-primary-hover)] ' +
    'enabled:active:border-[var(--w-primary-active)] enabled:active:text-[var(--w-primary-active)] ' +
    'disabled:border-[var(--w-border)] disabled:bg-[var(--w-bg-disabled)] disabled:text-[var(--w-text-disabled)] disabled:shadow-none',
  text:
    'border-transparent bg-transparent text-[var(--w-text)] ' +
    'enabled:hover:bg-[var(--w-fill-secondary)] enabled:active:bg-[var(--w-fill)] disabled:text-[var(--w-text-disabled)]',
  link:
    'border-transparent bg-transparent text-[var(--w-primary)] ' +
    'enabled:hover:text-[var(--w-primary-hover)] enabled:active:text-[var(--w-primary-active)] disabled:text-[var(--w-text-disabled)]',
};

// Height, corner and side padding as the widget library's buttons of the same size.
const SIZES = {
  middle: { box: 'h-8 rounded-[6px]', padded: 'px-[15px]', square: 'w-8 px-0' },
  small: { box: 'h-6 rounded-[3px]', padded: 'px-[7px]', square: 'w-6 px-0' },
};

/** A button drawn like the widget library's, without loading it. */
export function Button({ variant = 'default', size = 'middle', block, icon, children, className = '', type = 'button', ...props }: Props) {
  const s = SIZES[size];
  const iconOnly = icon != null && (children == null || children === false);
  return (
    <button
      type={type}
      {...props}
      className={`${BASE} ${VARIANTS[variant]} ${s.box} ${iconOnly ? s.square : s.padded} ${block ? 'w-full' : ''} ${className}`}
    >
      {icon != null && <span className="inline-flex items-center">{icon}</span>}
      {/* A flex row, so that an icon among the children stays on the text's line: the base
          styles make every svg a block, which would drop it below the text in a plain span. */}
      {children != null && children !== false && <span className="inline-flex items-center gap-1">{children}</span>}
    </button>
  );
}
