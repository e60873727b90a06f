import { theme as antdTheme, type ThemeConfig } from 'antd';
import type { ResolvedTheme } from '../stores/themeStore';

const SHARED_TOKENS = {
  borderRadius: 6,
  borderRadiusSM: 3,
  borderRadiusLG: 8,
  fontSize: 13,
  controlHeight: 32,
  controlHeightSM: 24,
  controlHeightLG: 40,
};

interface Palette {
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

const PALETTES: Record<ResolvedTheme, Palette> = {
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

/** The widget library's theme for a resolved page theme. */
export function widgetTheme(resolved: ResolvedTheme): ThemeConfig {
  const p = PALETTES[resolved === 'dark' ? 'dark' : 'light'];
  return {
    algorithm: resolved === 'dark' ? antdTheme.darkAlgorithm : antdTheme.defaultAlgorithm,
    token: {
      ...SHARED_TOKENS,
      colorPrimary: p.primary,
      colorSuccess: p.primary,
      colorInfo: p.primary,
      colorWarning: p.warning,
      colorError: p.error,
      colorBgContainer: p.bgContainer,
      colorBgElevated: p.bgElevated,
      colorBgLayout: p.bgLayout,
      colorText: p.text,
      colorTextSecondary: p.textSecondary,
      colorTextTertiary: p.textTertiary,
      colorBorder: p.border,
      colorBorderSecondary: p.borderSecondary,
    },
    components: {
      Button: { borderRadius: 6 },
      Input: { borderRadius: 6 },
      Select: { borderRadius: 6 },
      Table: { borderRadius: 6 },
      Modal: { borderRadiusLG: 12 },
      Tooltip: { colorBgSpotlight: p.tooltipBg, colorTextLightSolid: p.tooltipText },
    },
  };
}
