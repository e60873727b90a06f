import type { ButtonHTMLAttributes } from 'react';

/** The square 36 px button of the header. */
export function HeaderButton({ className = '', ...props }: ButtonHTMLAttributes<HTMLButtonElement>) {
  return (
    <button
      type="button"
      {...props}
      className={`flex h-9 w-9 shrink-0 cursor-pointer items-center justify-center rounded-lg border border-[var(--border)] bg-[var(--card)] transition-colors ${className}`}
    />
  );
}
