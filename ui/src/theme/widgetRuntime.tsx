import { useContext, useEffect, useMemo, type ReactNode } from 'react';
import { Button, ConfigProvider, message, notification } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import type { ResolvedTheme } from '../stores/themeStore';
import { toastTheme } from '../widgets/toast';
import { ResolvedThemeContext } from './palette';
import { widgetTheme } from './widgetTheme';

// Everything of the widget library the main window needs outside the first screen's own
// widgets. This module is only ever imported lazily, so the first screen parses none of it.
export { Button, message, notification };

/** Toasts and notices raised outside the tree render with the same locale and theme as the tree. */
export function configureHolder(resolved: ResolvedTheme) {
  const themeConfig = widgetTheme(resolved);
  ConfigProvider.config({
    holderRender: (children) => (
      <ConfigProvider locale={zhCN} theme={themeConfig}>
        {children}
      </ConfigProvider>
    ),
  });
}

// Before anything can raise a toast: the library builds its holder once, on the first
// toast, and a holder built without this wrapper would be rebuilt, losing what it shows.
configureHolder(toastTheme());

/** The widget library's locale and theme around a lazily loaded page or dialog. */
export function WidgetProvider({ children }: { children?: ReactNode }) {
  const resolved = useContext(ResolvedThemeContext);
  const themeConfig = useMemo(() => widgetTheme(resolved), [resolved]);
  useEffect(() => configureHolder(resolved), [resolved]);
  return (
    <ConfigProvider locale={zhCN} theme={themeConfig}>
      {children}
    </ConfigProvider>
  );
}
