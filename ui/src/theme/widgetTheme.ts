import { theme as antdTheme, type ThemeConfig } from 'antd';
import type { ResolvedTheme } from '../stores/themeStore';
import { paletteOf, SHARED_TOKENS } from './palette';

/** The widget library's theme for a resolved page theme. */
export function widgetTheme(resolved: ResolvedTheme): ThemeConfig {
  const p = paletteOf(resolved);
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
