/** A small status chip; `color` tints both the text and its background. */
export function Chip({ text, color }: { text: string; color: string }) {
  return (
    <span
      className="inline-block rounded px-1.5 py-0.5 text-[11px] whitespace-nowrap"
      style={{ color, background: `color-mix(in srgb, ${color} 12%, transparent)` }}
    >
      {text}
    </span>
  );
}
