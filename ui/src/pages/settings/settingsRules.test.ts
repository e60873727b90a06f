import { describe, expect, it } from 'vitest';
import type { AppConfig } from '../../api/types';
import { FOOTBALL_DATA_REGISTER_URL, readStoredSettings } from './settingsRules';

const rows = (entries: Record<string, string>): AppConfig[] =>
  Object.entries(entries).map(([key, value]) => ({ key, value }));

describe('readStoredSettings', () => {
  it.each([
    ['no rows', {}, {}],
    ['reminders off', { reminder_enabled: 'false' }, { remindersOn: false }],
    ['"FALSE" in capitals leaves them on', { reminder_enabled: 'FALSE' }, { remindersOn: true }],
    ['"false " with a blank leaves them on', { reminder_enabled: 'false ' }, { remindersOn: true }],
    ['reminders on', { reminder_enabled: 'true' }, { remindersOn: true }],
    ['lead "45"', { reminder_lead_minutes: '45' }, { leadMinutes: 45 }],
    ['lead "30abc" reads its leading digits', { reminder_lead_minutes: '30abc' }, { leadMinutes: 30 }],
    ['lead "abc" is ignored', { reminder_lead_minutes: 'abc' }, {}],
    ['lead "" is ignored', { reminder_lead_minutes: '' }, {}],
    ['a token', { football_data_token: 'abc123' }, { token: 'abc123' }],
    ['an empty token', { football_data_token: '' }, { token: '' }],
  ])('%s', (_, entries, expected) => {
    expect(readStoredSettings(rows(entries))).toEqual(expected);
  });

  it('ignores keys it does not own', () => {
    expect(readStoredSettings(rows({ theme: 'light', ai_profile: 'x' }))).toEqual({});
  });
});

it('registers at football-data.org over HTTPS', () => {
  expect(FOOTBALL_DATA_REGISTER_URL).toBe('https://www.football-data.org/client/register');
});
