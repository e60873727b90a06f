import { describe, expect, it } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { renderPage } from '../../test/renderPage';
import { AGREEMENT_SECTIONS } from '../../agreement/agreementDocument';
import { AboutPage } from './AboutPage';

describe('AboutPage', () => {
  it('states what the product is and keeps the agreement folded at first', () => {
    renderPage('/about', <AboutPage />);
    const page = screen.getByTestId('about-page');
    expect(screen.getByRole('heading', { level: 3 }).textContent).toBe('关于');
    for (const text of [
      '看台 Terrace · 2026 世界杯北京时间赛程与比分（纯资讯）',
      '看台 Terrace 是独立第三方资讯工具，仅展示赛程、比分、积分等公开事实数据，与 FIFA 及官方转播机构无关。本软件不含、也绝不提供任何投注、下注、赔率、盘口或博彩导流功能。比赛直播请通过 CCTV / 咪咕等持权转播平台观看。',
      '用户协议与免责声明v1.1（2026-06-14 生效）',
    ]) {
      expect(page.textContent).toContain(text);
    }
    expect(screen.queryByTestId('about-agreement')).toBeNull();
  });

  it('unfolds the whole agreement, heading first and every section in order', async () => {
    renderPage('/about', <AboutPage />);
    fireEvent.click(screen.getByText('用户协议与免责声明'));
    const agreement = await screen.findByTestId('about-agreement');
    await waitFor(() => expect(agreement.textContent).toContain('十、协议的接受与变更'));
    const text = agreement.textContent ?? '';
    expect(text.startsWith('看台 Terrace · 用户协议与免责声明')).toBe(true);
    const positions = AGREEMENT_SECTIONS.flatMap((s) => [s.heading, ...s.paragraphs]).map((t) => text.indexOf(t));
    expect(positions.every((p) => p > 0)).toBe(true);
    expect([...positions].sort((a, b) => a - b)).toEqual(positions);
  });
});
