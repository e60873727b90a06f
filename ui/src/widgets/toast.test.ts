import { describe, expect, it, vi } from 'vitest';
import { act, screen, waitFor } from '@testing-library/react';
import { settleToastsAfterAll } from '../test/settleToasts';

settleToastsAfterAll();

describe('toast', () => {
  it('loads the widget library once, on the first toast, and shows the texts in order', async () => {
    const { toast, toastsSettled } = await import('./toast');
    const runtime = await import('../theme/widgetRuntime');
    const config = vi.spyOn(runtime, 'configureHolder');
    const shown: string[] = [];
    for (const kind of ['success', 'warning', 'error'] as const) {
      vi.spyOn(runtime.message, kind).mockImplementation(((text: string) => {
        shown.push(`${kind}:${text}`);
        return () => {};
      }) as never);
    }
    void toast.success('一');
    void toast.warning('二');
    void toast.error('三');
    await toastsSettled();
    expect(shown).toEqual(['success:一', 'warning:二', 'error:三']);
    // The holder was set up when the library module ran, not again per toast.
    expect(config).not.toHaveBeenCalled();
    vi.restoreAllMocks();
  });

  it('renders a toast with its text, and a theme change reaches the toasts that follow', async () => {
    const { toast, setToastTheme, toastsSettled } = await import('./toast');
    const runtime = await import('../theme/widgetRuntime');
    const config = vi.spyOn(runtime, 'configureHolder');
    setToastTheme('light');
    await act(async () => {});
    expect(config).toHaveBeenCalledWith('light');
    await act(async () => {
      void toast.success('当前已是最新版本');
      await toastsSettled();
    });
    await waitFor(() => expect(screen.getByText('当前已是最新版本')).toBeTruthy());
    act(() => runtime.message.destroy());
    vi.restoreAllMocks();
  });
});
