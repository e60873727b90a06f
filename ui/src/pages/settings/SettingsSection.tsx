import type { ReactNode } from 'react';

interface Props {
  id?: string;
  icon: ReactNode;
  title: string;
  hint?: string;
  children: ReactNode;
}

export function SettingsSection({ id, icon, title, hint, children }: Props) {
  return (
    <section id={id} className="rounded-lg border border-[var(--border)] bg-[var(--card)] p-5" aria-label={title}>
      <h3 className="mb-3 flex items-center text-[15px] font-semibold text-[var(--text-primary)]">
        {icon}
        {' '}
        <span className="ml-1.5">{title}</span>
        {hint && <span className="ml-1 text-[10px] font-normal text-[var(--text-muted)]">{hint}</span>}
      </h3>
      {children}
    </section>
  );
}
