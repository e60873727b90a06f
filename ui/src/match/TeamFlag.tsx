import { useState } from 'react';
import { flagUrl } from './flags';

export interface FlagSize {
  width: number;
  height: number;
}

/**
 * A team's flag, or an empty box of the same size so rows stay aligned.
 *
 * The images come from a remote host, which may be unreachable: until an
 * image has loaded it is kept transparent in its box, and one that fails
 * gives way to the empty box, so the web view never paints its broken-image
 * glyph or the alternative text. The team's name always stands beside the
 * flag; the alternative text stays on the image for assistive technology.
 */
export function TeamFlag({ code, size }: { code: string; size: FlagSize }) {
  const src = flagUrl(code);
  // Keyed by address, so another team in the same place starts afresh.
  const [loaded, setLoaded] = useState<string | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const style = { width: size.width, height: size.height };
  if (!src || failed === src) return <span className="inline-block shrink-0" style={style} data-flag-placeholder="" />;
  return (
    <img
      className="flag shrink-0"
      src={src}
      alt={code}
      style={loaded === src ? style : { ...style, opacity: 0 }}
      loading="lazy"
      onLoad={() => setLoaded(src)}
      onError={() => setFailed(src)}
    />
  );
}
