interface Props {
  value: number | string;
  label: string;
  color?: string;
}

export function StatTile({ value, label, color }: Props) {
  return (
    <div className="rounded-lg border border-[var(--border)] bg-[var(--card-2)] px-3 py-2 text-center">
      <div className="font-score text-[20px] font-bold tabular-nums" style={color ? { color } : undefined}>
        {value}
      </div>
      <div className="text-[10px] text-[var(--text-muted)]">{label}</div>
    </div>
  );
}
