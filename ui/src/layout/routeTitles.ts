export const ROUTE_TITLES: Record<string, string> = {
  '/': '首页',
  '/overview': '今日概览',
  '/scores': '比分',
  '/schedule': '赛程',
  '/standings': '积分榜',
  '/bracket': '淘汰赛',
  '/analysis': 'AI 分析',
  '/predict': '我的预测',
  '/teams': '球队',
  '/settings': '设置',
  '/about': '关于',
};

/** Header title of a path; paths without their own title show the product name. */
export const routeTitle = (path: string): string => ROUTE_TITLES[path] ?? '看台';
