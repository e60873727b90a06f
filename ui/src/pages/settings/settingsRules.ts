import type { AppConfig } from '../../api/types';

/** Where users register for their own free football-data token. */
export const FOOTBALL_DATA_REGISTER_URL = `${(
  import.meta.env.VITE_FOOTBALL_DATA_WEB_URL ?? 'https://www.football-data.org'
).replace(/\/+$/, '')}/client/register`;

export interface StoredSettings {
  remindersOn?: boolean;
  leadMinutes?: number;
  token?: string;
}

/** What the stored configuration rows say; a field is absent when its row is. */
export function readStoredSettings(rows: AppConfig[]): StoredSettings {
  const value = (key: string) => rows.find((r) => r.key === key)?.value;
  const out: StoredSettings = {};
  const enabled = value('reminder_enabled');
  // Only the exact text "false" turns reminders off, as the reminder loop reads it.
  if (enabled !== undefined) out.remindersOn = enabled !== 'false';
  const lead = value('reminder_lead_minutes');
  if (lead !== undefined) {
    const minutes = Number.parseInt(lead, 10);
    if (Number.isFinite(minutes)) out.leadMinutes = minutes;
  }
  const token = value('football_data_token');
  if (token !== undefined) out.token = token;
  return out;
}
