import type { LucideIcon } from 'lucide-react';
import {
  CalendarDays,
  ClipboardCheck,
  Info,
  LayoutDashboard,
  ListOrdered,
  Network,
  Radio,
  Settings,
  ShieldHalf,
  Sparkles,
} from 'lucide-react';

export interface NavItem {
  path: string;
  label: string;
  icon: LucideIcon;
  tag?: { text: string; color: string };
  liveBadge?: boolean;
}

export interface NavSection {
  label: string;
  items: NavItem[];
}

export const NAV_SECTIONS: NavSection[] = [
  {
    label: '赛事',
    items: [
      { path: '/overview', label: '今日概览', icon: LayoutDashboard },
      { path: '/schedule', label: '赛程', icon: CalendarDays },
      { path: '/scores', label: '比分', icon: Radio, liveBadge: true },
      { path: '/standings', label: '积分榜', icon: ListOrdered },
      { path: '/bracket', label: '淘汰赛', icon: Network },
      { path: '/analysis', label: 'AI 分析', icon: Sparkles, tag: { text: 'AI', color: 'var(--wc-gold)' } },
      { path: '/predict', label: '我的预测', icon: ClipboardCheck, tag: { text: '娱乐', color: 'var(--wc-green)' } },
      { path: '/teams', label: '球队', icon: ShieldHalf },
    ],
  },
  {
    label: '系统',
    items: [
      { path: '/settings', label: '设置', icon: Settings },
      { path: '/about', label: '关于', icon: Info },
    ],
  },
];
