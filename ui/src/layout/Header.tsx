import type { MouseEvent } from 'react';
import { ChevronRight, Eye, EyeOff, PanelLeft } from 'lucide-react';
import { useLocation } from 'react-router';
import { BeijingClock } from './BeijingClock';
import { HeaderButton } from './HeaderButton';
import { ThemeToggle } from './ThemeToggle';
import { TitleBarButtons } from './TitleBarButtons';
import { routeTitle } from './routeTitles';
import { currentWindow } from '../bridge/native';
import { useSpoilerStore } from '../stores/spoilerStore';
import { useThemeStore } from '../stores/themeStore';

const ignore = () => {};

/** Moves the frameless window: drag with the primary button, double click to maximise. */
function onDragRegionMouseDown(e: MouseEvent<HTMLDivElement>) {
  if (e.buttons !== 1) return;
  if (e.detail === 2) currentWindow.toggleMaximize().catch(ignore);
  else currentWindow.startDragging().catch(ignore);
}

export function Header() {
  const { pathname } = useLocation();
  const title = routeTitle(pathname);
  const toggleSidebar = useThemeStore((s) => s.toggleSidebar);
  const spoilerFree = useSpoilerStore((s) => s.spoilerFree);
  const toggleSpoiler = useSpoilerStore((s) => s.toggle);

  return (
    <header className="flex h-16 shrink-0 items-center border-b border-[var(--border)] bg-[var(--panel)] px-5">
      <div className="flex shrink-0 items-center gap-3">
        <HeaderButton
          title="折叠侧栏"
          onClick={toggleSidebar}
          className="text-[var(--text-secondary)] hover:text-[var(--text-primary)]"
        >
          <PanelLeft size={16} />
        </HeaderButton>
        <div>
          <div className="font-score text-[18px] font-semibold leading-6 text-[var(--text-primary)]" data-testid="page-title">
            {title}
          </div>
          <div className="flex items-center text-[11px] text-[var(--text-muted)]">
            看台
            <ChevronRight size={12} />
            <span className="text-[var(--text-secondary)]">{title}</span>
          </div>
        </div>
      </div>

      <div className="h-full flex-1" data-testid="drag-region" onMouseDown={onDragRegionMouseDown} />

      <div className="flex shrink-0 items-center gap-2">
        <BeijingClock />
        <HeaderButton
          title={spoilerFree ? '防剧透已开启（比分已隐藏）' : '开启防剧透（隐藏比分）'}
          onClick={toggleSpoiler}
          className={spoilerFree ? 'text-[var(--wc-gold)]' : 'text-[var(--text-secondary)] hover:text-[var(--text-primary)]'}
        >
          {spoilerFree ? <EyeOff size={16} /> : <Eye size={16} />}
        </HeaderButton>
        <ThemeToggle />
        <TitleBarButtons />
      </div>
    </header>
  );
}
