/** The library's four-dot loading mark, 20 px, in the primary colour. */
export function Spin() {
  return (
    <span role="img" aria-label="加载中" aria-busy="true" className="w-spin relative inline-block h-5 w-5">
      {[0, 1, 2, 3].map((i) => (
        <i key={i} className="w-spin-dot absolute block h-[9px] w-[9px] rounded-full bg-[var(--w-primary)]" />
      ))}
    </span>
  );
}
