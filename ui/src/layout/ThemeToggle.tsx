import { Monitor, Moon, Sun, type LucideIcon } from 'lucide-react';
import { useThemeStore, type ThemeChoice } from '../stores/themeStore';
import { Button } from '../widgets/Button';
import { Tooltip } from '../widgets/Tooltip';

const THEME_BUTTON: Record<ThemeChoice, { icon: LucideIcon; label: string }> = {
  dark: { icon: Moon, label: '暗色主题' },
  light: { icon: Sun, label: '亮色主题' },
  system: { icon: Monitor, label: '跟随系统' },
};

export function ThemeToggle() {
  const theme = useThemeStore((s) => s.theme);
  const toggleTheme = useThemeStore((s) => s.toggleTheme);
  const { icon: Icon, label } = THEME_BUTTON[theme];
  return (
    // The header sits at the window's top edge, so the tip opens below.
    <Tooltip title={label} placement="bottom">
      <Button variant="text" aria-label={label} data-theme-choice={theme} onClick={toggleTheme} icon={<Icon size={16} />} />
    </Tooltip>
  );
}
