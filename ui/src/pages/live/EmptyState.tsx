import { Empty } from '../../widgets/Empty';

/** The quiet notice a panel shows when it has nothing to list. */
export function EmptyState({ text }: { text: string }) {
  return <Empty description={<span className="text-[var(--text-muted)]">{text}</span>} />;
}
