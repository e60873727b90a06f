import { create } from 'zustand';

export type ThemeChoice = 'dark' | 'light' | 'system';
export type ResolvedTheme = 'dark' | 'light';

const NEXT_THEME: Record<ThemeChoice, ThemeChoice> = { dark: 'light', light: 'system', system: 'dark' };

interface ThemeState {
  theme: ThemeChoice;
  sidebarCollapsed: boolean;
  toggleTheme: () => void;
  toggleSidebar: () => void;
}

/** Page-lifetime only: every start shows the dark theme and an expanded sidebar. */
export const useThemeStore = create<ThemeState>()((set) => ({
  theme: 'dark',
  sidebarCollapsed: false,
  toggleTheme: () => set((s) => ({ theme: NEXT_THEME[s.theme] })),
  toggleSidebar: () => set((s) => ({ sidebarCollapsed: !s.sidebarCollapsed })),
}));

export const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)';

export function resolveTheme(theme: ThemeChoice): ResolvedTheme {
  if (theme !== 'system') return theme;
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return 'light';
  return window.matchMedia(DARK_SCHEME_QUERY).matches ? 'dark' : 'light';
}
