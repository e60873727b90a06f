import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { Button } from './Button';
import { Tooltip, TOOLTIP_DELAY_MS } from './Tooltip';

afterEach(() => vi.useRealTimers());

describe('Button', () => {
  it('fires on click, and not at all while disabled', () => {
    const onClick = vi.fn();
    const { rerender } = render(
      <Button aria-label="刷新" onClick={onClick}>
        刷新
      </Button>,
    );
    const button = screen.getByRole('button', { name: '刷新' });
    expect(button.getAttribute('type')).toBe('button');
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledOnce();
    rerender(
      <Button aria-label="刷新" onClick={onClick} disabled>
        刷新
      </Button>,
    );
    fireEvent.click(screen.getByRole('button', { name: '刷新' }));
    expect(onClick).toHaveBeenCalledOnce();
  });

  it.each([
    ['a labelled icon-only middle button is a 32 px square', { icon: <svg />, 'aria-label': 'x' }, ['h-8', 'w-8'], ['px-[15px]']],
    ['a small text button keeps its side padding', { size: 'small' as const, children: '文字' }, ['h-6', 'px-[7px]'], ['w-6']],
    ['a block button fills its parent', { block: true, children: '添加' }, ['w-full'], []],
  ])('%s', (_name, props, present, absent) => {
    render(<Button {...props} />);
    const classes = screen.getByRole('button').className.split(/\s+/);
    for (const c of present) expect(classes).toContain(c);
    for (const c of absent) expect(classes).not.toContain(c);
  });
});

describe('Tooltip', () => {
  const mount = () =>
    render(
      <Tooltip title="暗色主题" placement="bottom">
        <button type="button" aria-label="主题">
          T
        </button>
      </Tooltip>,
    );

  it('shows its text after the hover delay and describes the trigger while shown', () => {
    vi.useFakeTimers();
    mount();
    const trigger = screen.getByRole('button', { name: '主题' });
    fireEvent.mouseEnter(trigger);
    expect(screen.queryByRole('tooltip')).toBeNull();
    act(() => vi.advanceTimersByTime(TOOLTIP_DELAY_MS));
    const tip = screen.getByRole('tooltip');
    expect(tip.textContent).toBe('暗色主题');
    expect(trigger.getAttribute('aria-describedby')).toBe(tip.id);
    fireEvent.mouseLeave(trigger);
    act(() => vi.advanceTimersByTime(TOOLTIP_DELAY_MS));
    expect(screen.queryByRole('tooltip')).toBeNull();
    expect(trigger.getAttribute('aria-describedby')).toBeNull();
  });

  it('a pass of the pointer shorter than the delay shows nothing', () => {
    vi.useFakeTimers();
    mount();
    const trigger = screen.getByRole('button', { name: '主题' });
    fireEvent.mouseEnter(trigger);
    act(() => vi.advanceTimersByTime(TOOLTIP_DELAY_MS / 2));
    fireEvent.mouseLeave(trigger);
    act(() => vi.advanceTimersByTime(TOOLTIP_DELAY_MS * 3));
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it('shows at once on keyboard focus, hides on Escape and on blur', () => {
    mount();
    const trigger = screen.getByRole('button', { name: '主题' });
    act(() => trigger.focus());
    expect(screen.getByRole('tooltip').textContent).toBe('暗色主题');
    fireEvent.keyDown(trigger, { key: 'Escape' });
    expect(screen.queryByRole('tooltip')).toBeNull();
    fireEvent.focus(trigger);
    expect(screen.getByRole('tooltip')).toBeTruthy();
    act(() => trigger.blur());
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});
