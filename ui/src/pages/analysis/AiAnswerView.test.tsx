import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';

vi.mock('../../bridge/native', () => import('./testBridge'));
const { native } = await import('./testBridge');
const { AiAnswerView } = await import('./AiAnswerView');

const LABEL = '本内容由 AI 生成，仅供参考，不构成投注 / 竞猜建议';
const view = (content: string, aiLabel?: boolean) => render(<AiAnswerView content={content} aiLabel={aiLabel} />).container;
const link = (name: string) => screen.getByText(name).closest('a') as HTMLAnchorElement;

beforeEach(() => {
  native.reset();
  native.handle('shell:opener.open_url', () => null);
});

describe('AiAnswerView', () => {
  it('shows only the conclusion after a think block, as Markdown, with the AI label', () => {
    const root = view('<think>先想想\n再想想</think>\n**主队**占优\n\n- 状态好\n- 进球多');
    expect(root.textContent).not.toContain('先想想');
    expect(root.querySelector('.md-body strong')?.textContent).toBe('主队');
    expect([...root.querySelectorAll('.md-body li')].map((li) => li.textContent)).toEqual(['状态好', '进球多']);
    expect(screen.getByText(LABEL)).toBeTruthy();
    expect(screen.getByText('✨').getAttribute('aria-hidden')).toBe('true');
  });

  it('renders tables, strikethrough and task lists', () => {
    const root = view('| 队 | 分 |\n|---|---|\n| A | 3 |\n\n~~旧~~\n\n- [x] 完成');
    expect(root.querySelectorAll('table td')).toHaveLength(2);
    expect(root.querySelector('del')?.textContent).toBe('旧');
    expect(root.querySelector('input[type="checkbox"]')).not.toBeNull();
  });

  it('shows raw HTML as text', () => {
    const root = view('前 <b>粗</b> 后');
    expect(root.querySelector('.md-body b')).toBeNull();
    expect(root.querySelector('.md-body')?.textContent).toBe('前 <b>粗</b> 后');
  });

  it('leaves out the label when asked to', () => {
    view('答案', false);
    expect(screen.queryByText(LABEL)).toBeNull();
  });

  it.each([
    ['[a](javascript:alert(1))', 'a', ''],
    ['[b](file:///etc/passwd)', 'b', ''],
    ['[c](mailto:x@y.z)', 'c', 'mailto:x@y.z'],
    ['[d](https://example.org/p)', 'd', 'https://example.org/p'],
  ])('%s keeps the address %j', (md, text, href) => {
    view(md);
    expect(link(text).getAttribute('href')).toBe(href);
  });

  it.each([
    ['[官网](https://example.org/p)', '官网', ['https://example.org/p']],
    ['<http://example.org>', 'http://example.org', ['http://example.org']],
    ['[邮件](mailto:x@y.z)', '邮件', []],
    ['[站内](/settings)', '站内', []],
    ['[坏](javascript:alert(1))', '坏', []],
  ])('a click on %s never navigates and opens %j in the system browser', (md, text, opened) => {
    view(md);
    const event = new MouseEvent('click', { bubbles: true, cancelable: true });
    fireEvent(link(text), event);
    expect(event.defaultPrevented).toBe(true);
    expect(native.callsOf('shell:opener.open_url').map((c) => c.args.url)).toEqual(opened);
  });

  it('ignores a failing opener', async () => {
    native.handle('shell:opener.open_url', () => {
      throw 'denied';
    });
    view('[x](https://example.org)');
    fireEvent.click(link('x'));
    await Promise.resolve();
    expect(native.callsOf('shell:opener.open_url')).toHaveLength(1);
  });
});
