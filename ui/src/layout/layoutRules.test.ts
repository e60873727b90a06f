import { describe, expect, it, vi } from 'vitest';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { routeTitle } = await import('./routeTitles');
const { formatBeijingTime } = await import('./beijingTime');
const { scheduleErrorDescription } = await import('./useLayoutEvents');
const { isTickerMode } = await import('../app/bootstrap');
const { resolveTheme } = await import('../stores/themeStore');

describe('routeTitle', () => {
  it.each([
    ['/', '首页'],
    ['/overview', '今日概览'],
    ['/analysis', 'AI 分析'],
    ['/predict', '我的预测'],
    ['/about', '关于'],
    ['/overview/', '看台'],
    ['/nowhere', '看台'],
  ])('%s shows %s', (path, title) => {
    expect(routeTitle(path)).toBe(title);
  });
});

describe('formatBeijingTime', () => {
  it.each([
    ['2026-06-11T16:00:05Z', '00:00:05'],
    ['2026-06-12T03:04:05Z', '11:04:05'],
    ['2026-06-12T15:59:59Z', '23:59:59'],
  ])('%s reads %s in Beijing', (iso, text) => {
    expect(formatBeijingTime(new Date(iso))).toBe(text);
  });
});

describe('scheduleErrorDescription', () => {
  it.each([
    ['a text', '连接超时', '连接超时（多为网络问题，点「重试」重新拉取）'],
    ['an empty text', '', '多为网络问题，点「重试」重新拉取。'],
    ['no payload', null, '多为网络问题，点「重试」重新拉取。'],
    ['a non-text payload', { message: 'x' }, '多为网络问题，点「重试」重新拉取。'],
  ])('%s', (_label, payload, text) => {
    expect(scheduleErrorDescription(payload)).toBe(text);
  });
});

describe('isTickerMode', () => {
  const win = (hash: string, innerWidth: number, innerHeight: number) =>
    ({ location: { hash }, innerWidth, innerHeight }) as unknown as Window;

  it.each([
    ['the ticker hash in a large window', '#ticker', 1330, 830, true],
    ['a tiny window without the hash', '', 320, 90, true],
    ['a narrow but taller window', '', 320, 91, false],
    ['the main window', '', 1330, 830, false],
  ])('%s', (_label, hash, w, h, expected) => {
    expect(isTickerMode(win(hash, w, h))).toBe(expected);
  });
});

describe('resolveTheme', () => {
  it.each([
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
  ] as const)('%s with a dark desktop %s gives %s', (choice, dark, resolved) => {
    vi.spyOn(window, 'matchMedia').mockReturnValue({ matches: dark } as MediaQueryList);
    expect(resolveTheme(choice)).toBe(resolved);
  });
});
