import { flagUrl } from './flags';

export interface FlagSize {
  width: number;
  height: number;
}

/** A team's flag, or an empty box of the same size so rows stay aligned. */
export function TeamFlag({ code, size }: { code: string; size: FlagSize }) {
  const src = flagUrl(code);
  const style = { width: size.width, height: size.height };
  if (!src) return <span className="inline-block shrink-0" style={style} data-flag-placeholder="" />;
  return <img className="flag shrink-0" src={src} alt={code} style={style} loading="lazy" />;
}
