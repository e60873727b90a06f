import { createContext } from 'react';
import type { ResolvedTheme } from '../stores/themeStore';

/** Sizes shared by every widget, ours and the library's. */
export const SHARED_TOKENS = {
  borderRadius: 6,
  borderRadiusSM: 3,
  borderRadiusLG: 8,
  fontSize: 13,
  controlHeight: 32,
  controlHeightSM: 24,
  controlHeightLG: 40,
};

export interface Palette {
  primary: string;
  warning: string;
  error: string;
  bgContainer: string;
  bgElevated: string;
  bgLayout: string;
  text: string;
  textSecondary: string;
  textTertiary: string;
  border: string;
  borderSecondary: string;
  tooltipBg: string;
  tooltipText: string;
}

export const PALETTES: Record<ResolvedTheme, Palette> = {
  dark: {
    primary: '#00c16a',
    warning: '#f5c518',
    error: '#ff4d4f',
    bgContainer: '#16211b',
    bgElevated: '#1b271f',
    bgLayout: '#0a0f0d',
    text: '#eaf2ec',
    textSecondary: '#90a39a',
    textTertiary: '#5e6f66',
    border: 'rgba(255,255,255,0.12)',
    borderSecondary: 'rgba(255,255,255,0.07)',
    tooltipBg: '#1b271f',
    tooltipText: '#eaf2ec',
  },
  light: {
    primary: '#00a859',
    warning: '#d99e00',
    error: '#e53935',
    bgContainer: '#ffffff',
    bgElevated: '#ffffff',
    bgLayout: '#f5f5f7',
    text: '#1a1a2e',
    textSecondary: '#5c5c6e',
    textTertiary: '#9898a6',
    border: '#d9d9de',
    borderSecondary: '#e8e8ec',
    tooltipBg: '#1a1a2e',
    tooltipText: '#ffffff',
  },
};

export const paletteOf = (resolved: ResolvedTheme): Palette => PALETTES[resolved === 'dark' ? 'dark' : 'light'];

// The neutral fills and disabled tones of each scheme: black on light, white on dark, at the
// strengths the widget library's own algorithms use, so both kinds of widget sit side by side.
const NEUTRALS: Record<ResolvedTheme, { base: string; fill: number; fillSecondary: number; fillTertiary: number; fillQuaternary: number; disabledBg: number }> = {
  light: { base: '0,0,0', fill: 0.15, fillSecondary: 0.06, fillTertiary: 0.04, fillQuaternary: 0.02, disabledBg: 0.04 },
  dark: { base: '255,255,255', fill: 0.18, fillSecondary: 0.12, fillTertiary: 0.08, fillQuaternary: 0.04, disabledBg: 0.08 },
};

/**
 * The CSS custom properties our own widgets are drawn with (prefix `--w-`), for one
 * resolved theme. Hover and active shades of the primary colour are mixed toward white
 * and black, as the library's palette does for its buttons.
 */
export function widgetVars(resolved: ResolvedTheme): Record<string, string> {
  const p = paletteOf(resolved);
  const n = NEUTRALS[resolved === 'dark' ? 'dark' : 'light'];
  const rgba = (alpha: number) => `rgba(${n.base},${alpha})`;
  return {
    '--w-primary': p.primary,
    '--w-primary-hover': `color-mix(in srgb, ${p.primary} 78%, white)`,
    '--w-primary-active': `color-mix(in srgb, ${p.primary} 82%, black)`,
    '--w-primary-border': `color-mix(in srgb, ${p.primary} 40%, ${p.bgContainer})`,
    '--w-bg-container': p.bgContainer,
    '--w-bg-disabled': rgba(n.disabledBg),
    '--w-text': p.text,
    '--w-text-secondary': p.textSecondary,
    '--w-text-tertiary': p.textTertiary,
    '--w-text-disabled': rgba(0.25),
    '--w-border': p.border,
    '--w-fill': rgba(n.fill),
    '--w-fill-secondary': rgba(n.fillSecondary),
    '--w-fill-tertiary': rgba(n.fillTertiary),
    '--w-fill-quaternary': rgba(n.fillQuaternary),
    '--w-tooltip-bg': p.tooltipBg,
    '--w-tooltip-text': p.tooltipText,
  };
}

/** Writes the widget properties of a theme onto an element (the document root in the app). */
export function applyWidgetVars(element: HTMLElement, resolved: ResolvedTheme) {
  for (const [name, value] of Object.entries(widgetVars(resolved))) element.style.setProperty(name, value);
}

/** The resolved theme of the main window, for what renders the widget library lazily. */
export const ResolvedThemeContext = createContext<ResolvedTheme>('dark');
