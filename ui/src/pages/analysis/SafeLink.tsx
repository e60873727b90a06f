import type { MouseEvent, ReactNode } from 'react';
import { opener } from '../../bridge/native';

/** Only web addresses leave the app, and only through the desktop's browser. */
export function isWebUrl(href: string | undefined): href is string {
  if (!href) return false;
  try {
    const { protocol } = new URL(href);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/**
 * A link that never navigates the web view: a click hands an http(s) address
 * to the system browser and does nothing for any other address, because the
 * page must not leave the app's own origin.
 */
export function SafeLink({ href, children, className }: { href?: string; children: ReactNode; className?: string }) {
  const onClick = (e: MouseEvent<HTMLAnchorElement>) => {
    e.preventDefault();
    if (isWebUrl(href)) opener.openUrl(href).catch(() => {});
  };
  return (
    <a href={href} className={className} onClick={onClick} onAuxClick={(e) => e.preventDefault()} rel="noreferrer">
      {children}
    </a>
  );
}
