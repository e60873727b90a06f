import type { ReactNode } from 'react';

interface Props {
  groups: string[];
  /** The refresh indicator, placed at the right end after the legend. */
  children?: ReactNode;
}

/** Brings a group's table to the top of the content area. */
function jumpTo(group: string) {
  document.getElementById(`group-${group}`)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
}

function LegendEntry({ color, text }: { color: string; text: string }) {
  return (
    <span className="flex items-center gap-1.5">
      <span className="inline-block h-2.5 w-2.5 rounded-sm" style={{ background: color }} />
      {text}
    </span>
  );
}

/** The standings page's top row: group jump buttons, the legend and the refresh indicator. */
export function GroupJumpBar({ groups, children }: Props) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <span className="text-[var(--text-muted)]">跳转小组：</span>
      {groups.map((g) => (
        <button
          key={g}
          type="button"
          onClick={() => jumpTo(g)}
          className="font-score flex h-8 w-8 cursor-pointer items-center justify-center rounded-md border border-[var(--border)] bg-[var(--card)] p-0 font-bold text-[var(--text-secondary)] transition-colors hover:text-[var(--text-primary)]"
        >
          {g}
        </button>
      ))}
      <div className="ml-auto flex items-center gap-3 text-[11px] text-[var(--text-muted)]">
        <LegendEntry color="var(--wc-green)" text="小组前二出线" />
        <LegendEntry color="var(--wc-gold)" text="最佳第三" />
        {children}
      </div>
    </div>
  );
}
