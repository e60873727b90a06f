import { useEffect, useState } from 'react';
import { DARK_SCHEME_QUERY, resolveTheme, type ResolvedTheme, type ThemeChoice } from '../stores/themeStore';

/**
 * Resolves the theme choice; for "system" it follows the desktop's colour
 * scheme live, listening only while that choice is active.
 */
export function useResolvedTheme(theme: ThemeChoice): ResolvedTheme {
  const [resolved, setResolved] = useState<ResolvedTheme>(() => resolveTheme(theme));

  useEffect(() => {
    setResolved(resolveTheme(theme));
    if (theme !== 'system' || typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(DARK_SCHEME_QUERY);
    const onChange = (e: MediaQueryListEvent) => setResolved(e.matches ? 'dark' : 'light');
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, [theme]);

  useEffect(() => {
    document.documentElement.setAttribute('data-theme', resolved);
  }, [resolved]);

  return resolved;
}
