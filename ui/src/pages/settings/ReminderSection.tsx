import { InputNumber, message, Switch } from 'antd';
import { Bell } from 'lucide-react';
import { configApi } from '../../api/commands';
import { errorMessage } from '../../api/errors';
import { SettingRow } from './SettingRow';
import { SettingsSection } from './SettingsSection';

interface Props {
  remindersOn: boolean;
  leadMinutes: number;
  onRemindersOnChange: (on: boolean) => void;
  onLeadMinutesChange: (minutes: number) => void;
}

const write = (key: string, value: string) =>
  configApi.set(key, value).catch((err) => message.error(`保存失败：${errorMessage(err)}`));

export function ReminderSection({ remindersOn, leadMinutes, onRemindersOnChange, onLeadMinutesChange }: Props) {
  const toggle = (on: boolean) => {
    // The switch keeps its new position even when the write fails; the toast says so.
    onRemindersOnChange(on);
    void write('reminder_enabled', on ? 'true' : 'false');
  };
  const changeLead = (value: number | null) => {
    if (value === null) return;
    onLeadMinutesChange(value);
    void write('reminder_lead_minutes', String(value));
  };
  return (
    <SettingsSection icon={<Bell size={16} className="text-[var(--wc-gold)]" />} title="开赛提醒">
      <SettingRow
        top
        title="开赛系统通知"
        desc="比赛临近开球时弹出系统通知（纯赛程提醒，无投注）"
        control={<Switch checked={remindersOn} onChange={toggle} aria-label="开赛系统通知" />}
      />
      <SettingRow
        title="提前提醒时间"
        desc="开球前多少分钟通知"
        control={
          <span className="flex items-center gap-2 text-[13px]">
            <InputNumber
              min={1}
              max={120}
              precision={0}
              value={leadMinutes}
              disabled={!remindersOn}
              onChange={changeLead}
              style={{ width: 80 }}
              aria-label="提前提醒时间"
            />
            分钟
          </span>
        }
      />
    </SettingsSection>
  );
}
