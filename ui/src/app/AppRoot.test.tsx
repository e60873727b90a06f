import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { SettingsFile } from '../bridge/native';

vi.mock('../bridge/native', () => import('../test/nativeDouble'));
const { native } = await import('../test/nativeDouble');
const { useAgreementStore } = await import('../stores/agreementStore');
const { AppRoot } = await import('./AppRoot');
const { preloadWidgetLibraryBeforeAll } = await import('../test/settleToasts');

// The agreement dialog arrives with the widget library; fetched ahead, the first test
// waits on the dialog, not on a cold module load.
preloadWidgetLibraryBeforeAll();

function settingsFile(values: Record<string, unknown>): SettingsFile {
  return {
    get: vi.fn(async (key: string) => (key in values ? values[key] : null)) as SettingsFile['get'],
    set: vi.fn(async (key: string, value: unknown) => void (values[key] = value)),
    save: vi.fn(async () => {}),
    delete: vi.fn(async () => {}),
  };
}

const layoutShown = () => screen.queryByTitle('折叠侧栏') !== null;
const modalShown = () => screen.queryByText('我已阅读并同意上述全部条款') !== null;

beforeEach(() => {
  native.reset();
  useAgreementStore.setState({ ready: false, accepted: false });
  window.history.replaceState(null, '', '/');
});

describe('agreement gate', () => {
  it('renders nothing until the stored answer has been read', async () => {
    native.openSettings.mockReturnValue(new Promise(() => {}));
    const { container } = render(<AppRoot />);
    await new Promise((r) => setTimeout(r, 20));
    expect(container.textContent).toBe('');
    expect(modalShown()).toBe(false);
  });

  it.each([
    ['the current version', { agreement_accepted_version: 'v1.1' }, 'layout'],
    ['no stored answer', {}, 'modal'],
    ['an older version', { agreement_accepted_version: 'v1.0' }, 'modal'],
    ['an empty text', { agreement_accepted_version: '' }, 'modal'],
    ['the version in other case', { agreement_accepted_version: 'V1.1' }, 'modal'],
    ['the version with a blank', { agreement_accepted_version: ' v1.1' }, 'modal'],
  ])('with %s shows the %s', async (_label, values, expected) => {
    native.openSettings.mockResolvedValue(settingsFile(values));
    render(<AppRoot />);
    if (expected === 'layout') {
      await waitFor(() => expect(layoutShown()).toBe(true));
      expect(modalShown()).toBe(false);
    } else {
      await waitFor(() => expect(modalShown()).toBe(true));
      expect(layoutShown()).toBe(false);
    }
  });

  it('shows the modal when the store file cannot be read', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    native.openSettings.mockRejectedValue('settings.json: unexpected end of input');
    render(<AppRoot />);
    await waitFor(() => expect(modalShown()).toBe(true));
    expect(log).toHaveBeenCalledWith('读取协议同意状态失败:', 'settings.json: unexpected end of input');
  });

  it('moves to the application once the agreement is accepted, without a reload', async () => {
    const values: Record<string, unknown> = { agreement_accepted_version: 'v1.0' };
    native.openSettings.mockResolvedValue(settingsFile(values));
    render(<AppRoot />);
    await waitFor(() => expect(modalShown()).toBe(true));
    fireEvent.click(screen.getByRole('checkbox'));
    fireEvent.click(screen.getByRole('button', { name: /同意并进入/ }));
    await waitFor(() => expect(layoutShown()).toBe(true));
    expect(values.agreement_accepted_version).toBe('v1.1');
    await waitFor(() => expect(modalShown()).toBe(false));
  });
});
