const CHIP_COLORS: Record<string, { color: string; background: string }> = {
  胜: { color: 'var(--wc-green)', background: 'color-mix(in srgb, var(--wc-green) 20%, transparent)' },
  负: { color: 'var(--wc-red)', background: 'color-mix(in srgb, var(--wc-red) 20%, transparent)' },
};
const OTHER = { color: 'var(--text-secondary)', background: 'var(--card-2)' };

/** A team's recent results, one chip per match, oldest first. */
export function FormChips({ form }: { form?: string | null }) {
  if (!form) return <span className="text-[12px] text-[var(--text-muted)]">暂无</span>;
  return (
    <span className="inline-flex gap-1" data-testid="form-chips">
      {[...form].map((ch, i) => (
        <span
          key={i}
          className="inline-flex h-6 w-6 items-center justify-center rounded-md text-[11px] font-bold"
          style={CHIP_COLORS[ch] ?? OTHER}
        >
          {ch}
        </span>
      ))}
    </span>
  );
}
