import type { ReactNode } from 'react';

// An open empty tray, drawn in the scheme's neutral fills.
function EmptyImage() {
  const over = (fill: string) => `var(${fill})`;
  return (
    <svg width="64" height="41" viewBox="0 0 64 41" xmlns="http://www.w3.org/2000/svg" aria-hidden="true">
      <g transform="translate(0 1)" fill="none" fillRule="evenodd">
        <ellipse style={{ fill: over('--w-fill-tertiary') }} cx="32" cy="33" rx="32" ry="7" />
        <g fillRule="nonzero" style={{ stroke: over('--w-fill') }}>
          <path d="M55 12.8 44.9 1.3Q44 0 42.9 0H21.1q-1.2 0-2 1.3L9 12.8V22h46z" />
          <path
            d="M41.6 16c0-1.7 1-3 2.2-3H55v18.1c0 2.2-1.3 3.9-3 3.9H12c-1.7 0-3-1.7-3-3.9V13h11.2c1.2 0 2.2 1.3 2.2 3s1 2.9 2.2 2.9h14.8c1.2 0 2.2-1.4 2.2-3"
            style={{ fill: over('--w-fill-quaternary') }}
          />
        </g>
      </g>
    </svg>
  );
}

/** The quiet "nothing here" notice: a small image over a line of text. */
export function Empty({ description }: { description: ReactNode }) {
  return (
    <div className="mx-2 my-8 text-center text-[13px] leading-[1.5715] text-[var(--w-text-tertiary)]">
      <div className="mb-2 flex h-10 justify-center">
        <EmptyImage />
      </div>
      <div>{description}</div>
    </div>
  );
}
