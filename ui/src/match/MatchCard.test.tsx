import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import type { ReactElement } from 'react';
import { MatchCard } from './MatchCard';
import { RefreshIndicator, formatLocalTime } from './RefreshIndicator';
import { TeamFlag } from './TeamFlag';
import { useSpoilerStore } from '../stores/spoilerStore';
import { makeMatch } from '../test/fixtures';

const NAMES: Record<string, string> = { MEX: '墨西哥', RSA: '南非' };
const teamName = (code: string) => NAMES[code] ?? code;
// The fixture's kickoff is 2026-06-12T19:00:00Z.
const NOW = Date.parse('2026-06-12T20:00:00Z');
const renderIn = (ui: ReactElement) => render(<ConfigProvider locale={zhCN}>{ui}</ConfigProvider>);

beforeEach(() => useSpoilerStore.setState({ spoilerFree: false }));

describe('MatchCard', () => {
  it('shows names, scores and status, and hides scores when spoiler-free mode turns on', () => {
    renderIn(<MatchCard match={makeMatch({ status: 'FINISHED', homeScore: 2, awayScore: 1 })} teamName={teamName} now={NOW} />);
    expect(screen.getByText('墨西哥')).toBeTruthy();
    expect(screen.getByText('南非').getAttribute('data-dimmed')).toBe('true');
    expect(screen.getByText('2')).toBeTruthy();
    act(() => useSpoilerStore.setState({ spoilerFree: true }));
    expect(screen.getAllByText('·')).toHaveLength(2);
    expect(screen.getByText('完场')).toBeTruthy();
    expect(screen.getByText('南非').getAttribute('data-dimmed')).toBeNull();
  });

  it('is a plain block without a click handler', () => {
    renderIn(<MatchCard match={makeMatch()} teamName={teamName} now={NOW} />);
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.queryByText('AI 分析')).toBeNull();
  });

  it.each([
    ['a click', (el: HTMLElement) => fireEvent.click(el)],
    ['Enter', (el: HTMLElement) => fireEvent.keyDown(el, { key: 'Enter' })],
    ['Space', (el: HTMLElement) => fireEvent.keyDown(el, { key: ' ' })],
  ])('opens the analysis on %s', (_label, act) => {
    const onClick = vi.fn();
    renderIn(<MatchCard match={makeMatch()} teamName={teamName} now={NOW} onClick={onClick} />);
    const card = screen.getByRole('button', { name: /墨西哥/ });
    expect(card.getAttribute('title')).toBe('查看 AI 分析');
    expect(card.tabIndex).toBe(0);
    act(card);
    expect(onClick).toHaveBeenCalledOnce();
  });

  it.each([
    ['the whole venue', { venue: 'Estadio Olímpico Universitario de la Ciudad de México' }, 'A 组 · Estadio Olímpico Universitario de la Ciudad de México'],
    ['the kickoff time without a venue', { venue: '' }, 'A 组 · 03:00'],
  ])('titles its top line, which a narrow card cuts short, with %s', (_label, over, line) => {
    renderIn(<MatchCard match={makeMatch(over)} teamName={teamName} now={NOW} onClick={() => {}} />);
    const place = screen.getByTestId('match-place');
    expect(place.textContent).toBe(line);
    expect(place.getAttribute('title')).toBe(line);
  });

  it('ignores other keys', () => {
    const onClick = vi.fn();
    renderIn(<MatchCard match={makeMatch()} teamName={teamName} now={NOW} onClick={onClick} />);
    fireEvent.keyDown(screen.getByRole('button'), { key: 'a' });
    expect(onClick).not.toHaveBeenCalled();
  });
});

describe('TeamFlag', () => {
  it('shows the image or a same-sized placeholder', () => {
    const { container } = render(
      <>
        <TeamFlag code="arg" size={{ width: 24, height: 16 }} />
        <TeamFlag code="W1A" size={{ width: 24, height: 16 }} />
      </>,
    );
    const img = screen.getByAltText('arg') as HTMLImageElement;
    expect(img.className).toContain('flag');
    expect(img.src).toMatch(/\/w40\/ar\.png$/);
    const placeholder = container.querySelector('[data-flag-placeholder]') as HTMLElement;
    expect([placeholder.style.width, placeholder.style.height]).toEqual(['24px', '16px']);
  });

  it('keeps an image unpainted in its box until it has loaded', () => {
    render(<TeamFlag code="ARG" size={{ width: 28, height: 20 }} />);
    const img = screen.getByAltText('ARG') as HTMLImageElement;
    expect([img.style.width, img.style.height, img.style.opacity]).toEqual(['28px', '20px', '0']);
    fireEvent.load(img);
    expect((screen.getByAltText('ARG') as HTMLImageElement).style.opacity).toBe('');
  });

  it('turns an image that fails into the same empty box as a team without a flag, and tries the next team anew', () => {
    const size = { width: 20, height: 14 };
    const { container, rerender } = render(<TeamFlag code="ARG" size={size} />);
    fireEvent.error(screen.getByAltText('ARG'));
    expect(container.querySelector('img')).toBeNull();
    expect(screen.queryByAltText('ARG')).toBeNull();
    const without = render(<TeamFlag code="W101" size={size} />).container;
    expect(container.innerHTML).toBe(without.innerHTML);
    expect(container.textContent).toBe('');

    rerender(<TeamFlag code="BRA" size={size} />);
    const next = screen.getByAltText('BRA') as HTMLImageElement;
    expect(next.src).toMatch(/\/w40\/br\.png$/);
    fireEvent.load(next);
    expect(next.style.opacity).toBe('');
  });
});

describe('RefreshIndicator', () => {
  const at = new Date(2026, 5, 12, 9, 5, 7).getTime();

  it.each([
    ['while refreshing', { refreshing: true, lastRefreshedAt: at, hint: '30 秒自动刷新' }, '刷新中…', '30 秒自动刷新 · 点击立即刷新'],
    ['after a run', { refreshing: false, lastRefreshedAt: at, hint: '30 秒自动刷新' }, '上次更新 09:05:07', '30 秒自动刷新 · 点击立即刷新'],
    ['before any run, with a hint', { refreshing: false, lastRefreshedAt: 0, hint: '30 秒自动刷新' }, '30 秒自动刷新', '30 秒自动刷新 · 点击立即刷新'],
    ['before any run, without a hint', { refreshing: false, lastRefreshedAt: 0 }, '自动刷新', '点击立即刷新'],
  ])('%s', (_label, props, text, title) => {
    renderIn(<RefreshIndicator onRefresh={() => {}} {...props} />);
    const button = screen.getByRole('button');
    expect(button.textContent).toBe(text);
    expect(button.getAttribute('title')).toBe(title);
  });

  it('refreshes on click, but not while a refresh runs', () => {
    const onRefresh = vi.fn();
    const { rerender } = renderIn(<RefreshIndicator onRefresh={onRefresh} lastRefreshedAt={0} refreshing={false} />);
    fireEvent.click(screen.getByRole('button'));
    rerender(
      <ConfigProvider locale={zhCN}>
        <RefreshIndicator onRefresh={onRefresh} lastRefreshedAt={0} refreshing />
      </ConfigProvider>,
    );
    fireEvent.click(screen.getByRole('button'));
    expect(onRefresh).toHaveBeenCalledOnce();
  });

  it('formats the local time with two digits each', () => {
    expect(formatLocalTime(new Date(2026, 0, 1, 0, 0, 9).getTime())).toBe('00:00:09');
  });
});
