import { ShieldCheck } from 'lucide-react';
import { useLocation, useNavigate } from 'react-router';
import { LiveDot } from '../match/LiveDot';
import { NAV_SECTIONS, type NavItem } from './navItems';
import { useLiveCount } from './useLiveCount';
import { useThemeStore } from '../stores/themeStore';
import { Tooltip } from '../widgets/Tooltip';

const DISCLAIMER_SHORT = '纯资讯 · 无投注';

function NavEntry({ item, active, collapsed, liveCount }: { item: NavItem; active: boolean; collapsed: boolean; liveCount: number }) {
  const navigate = useNavigate();
  const Icon = item.icon;
  return (
    <button
      type="button"
      title={collapsed ? item.label : undefined}
      aria-current={active ? 'page' : undefined}
      onClick={() => navigate(item.path)}
      className={`relative flex h-10 w-full cursor-pointer items-center gap-3 border-0 text-left text-[13px] transition-colors ${
        collapsed ? 'justify-center px-0' : 'px-5'
      } ${active ? 'text-[var(--text-primary)]' : 'bg-transparent text-[var(--text-secondary)] hover:text-[var(--text-primary)]'}`}
      style={active ? { background: 'linear-gradient(90deg, rgba(0,193,106,.16), transparent)' } : undefined}
    >
      <span
        className="absolute top-0 bottom-0 left-0 w-[3px]"
        style={{ background: active ? 'var(--wc-green)' : 'transparent' }}
      />
      <Icon size={18} />
      {!collapsed && <span className="flex-1 truncate">{item.label}</span>}
      {!collapsed && item.liveBadge && liveCount > 0 && (
        <span className="flex items-center gap-1 text-[10px] text-[var(--wc-red)]" data-testid="live-badge">
          <LiveDot />
          {liveCount}
        </span>
      )}
      {!collapsed && item.tag && (
        <span
          className="rounded px-1.5 text-[9px] font-bold leading-4"
          style={{ color: item.tag.color, background: `color-mix(in srgb, ${item.tag.color} 15%, transparent)` }}
        >
          {item.tag.text}
        </span>
      )}
    </button>
  );
}

export function Sidebar() {
  const collapsed = useThemeStore((s) => s.sidebarCollapsed);
  const { pathname } = useLocation();
  const liveCount = useLiveCount();

  return (
    <aside
      className="flex h-full shrink-0 flex-col border-r border-[var(--border)] bg-[var(--panel)] transition-[width]"
      style={{ width: collapsed ? 64 : 240 }}
    >
      <div className="flex h-16 shrink-0 items-center gap-3 border-b border-[var(--border)] px-[14px]">
        <img src="/logo.svg" alt="看台 Terrace" draggable={false} className="h-9 w-9 shrink-0 rounded-lg" />
        {!collapsed && (
          <div className="min-w-0">
            <div className="font-score text-[17px] font-bold leading-5 text-[var(--text-primary)]">
              看台 <span className="text-[var(--wc-green)]">Terrace</span>
            </div>
            <div className="text-[10px] text-[var(--text-muted)]">2026 世界杯 · 桌面版</div>
          </div>
        )}
      </div>

      <nav className="flex-1 overflow-y-auto py-2">
        {NAV_SECTIONS.map((section) => (
          <div key={section.label} className="mb-2">
            {!collapsed && <div className="px-5 py-2 text-[11px] text-[var(--text-muted)]">{section.label}</div>}
            {section.items.map((item) => (
              <NavEntry
                key={item.path}
                item={item}
                active={pathname === item.path}
                collapsed={collapsed}
                liveCount={liveCount}
              />
            ))}
          </div>
        ))}
      </nav>

      <div className="shrink-0 border-t border-[var(--border)] px-4 py-3">
        {collapsed ? (
          <Tooltip title={`${DISCLAIMER_SHORT} · 独立第三方，与 FIFA 无关`} placement="right" className="flex justify-center">
            <span tabIndex={0} className="flex rounded text-[var(--wc-green)] outline-none focus-visible:outline-2 focus-visible:outline-[var(--w-primary-border)]">
              <ShieldCheck size={16} aria-label={DISCLAIMER_SHORT} />
            </span>
          </Tooltip>
        ) : (
          <>
            <div className="flex items-center gap-0.5 text-[12px] text-[var(--wc-green)]">
              <ShieldCheck size={14} /> {DISCLAIMER_SHORT}
            </div>
            <p className="mt-1 mb-0 text-[10px] text-[var(--text-muted)]">
              独立第三方工具，与 FIFA 及官方转播机构无关。v{__APP_VERSION__}
            </p>
          </>
        )}
      </div>
    </aside>
  );
}
