interface Props {
  value: number | string;
  label: string;
  color?: string;
}

export function StatTile({ value, label, color }: Props) {
  return (
    // Narrow side padding: three tiles share a third of the row in the smallest window, and a
    // label such as "最长连胜" stays on one line.
    <div className="rounded-lg border border-[var(--border)] bg-[var(--card-2)] px-1 py-2 text-center">
      <div className="font-score text-[20px] font-bold tabular-nums" style={color ? { color } : undefined}>
        {value}
      </div>
      <div className="whitespace-nowrap text-[10px] text-[var(--text-muted)]">{label}</div>
    </div>
  );
}
