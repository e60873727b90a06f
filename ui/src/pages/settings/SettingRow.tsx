import type { ReactNode } from 'react';

interface Props {
  title: ReactNode;
  desc?: ReactNode;
  control: ReactNode;
  /** The first row of a section has no line above it. */
  top?: boolean;
}

export function SettingRow({ title, desc, control, top }: Props) {
  return (
    <div className={`flex items-center justify-between gap-4 py-3 ${top ? '' : 'border-t border-[var(--border)]'}`}>
      <div className="min-w-0">
        <div className="flex items-center gap-1.5 text-[14px] text-[var(--text-primary)]">{title}</div>
        {desc && <div className="mt-0.5 text-[11px] text-[var(--text-muted)]">{desc}</div>}
      </div>
      <div className="shrink-0">{control}</div>
    </div>
  );
}
