import { useEffect, useRef, useState } from 'react';
import type { InputRef } from 'antd';
import { configApi, systemApi } from '../../api/commands';
import { autostart } from '../../bridge/native';
import { DataSourceSection } from './DataSourceSection';
import { DesktopSection } from './DesktopSection';
import { ReminderSection } from './ReminderSection';
import { readStoredSettings } from './settingsRules';
import { UpdateSection } from './UpdateSection';
import { useFocusDataSource } from './useFocusDataSource';

export function SettingsPage() {
  const [version, setVersion] = useState(__APP_VERSION__);
  const [remindersOn, setRemindersOn] = useState(true);
  const [leadMinutes, setLeadMinutes] = useState(15);
  const [launchAtLogin, setLaunchAtLogin] = useState(false);
  const [token, setToken] = useState('');
  const tokenInputRef = useRef<InputRef>(null);
  useFocusDataSource(tokenInputRef);

  useEffect(() => {
    let mounted = true;
    // Each read stands alone; a failure leaves its fields at their start values.
    configApi.getAll().then((rows) => {
      if (!mounted) return;
      const stored = readStoredSettings(rows);
      if (stored.remindersOn !== undefined) setRemindersOn(stored.remindersOn);
      if (stored.leadMinutes !== undefined) setLeadMinutes(stored.leadMinutes);
      if (stored.token !== undefined) setToken(stored.token);
    }, () => {});
    systemApi.getSystemInfo().then((info) => mounted && setVersion(info.app_version), () => {});
    autostart.isEnabled().then((on) => mounted && setLaunchAtLogin(on), () => {});
    return () => {
      mounted = false;
    };
  }, []);

  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-5" data-testid="settings-page">
      <DesktopSection launchAtLogin={launchAtLogin} onLaunchAtLoginChange={setLaunchAtLogin} />
      <ReminderSection
        remindersOn={remindersOn}
        leadMinutes={leadMinutes}
        onRemindersOnChange={setRemindersOn}
        onLeadMinutesChange={setLeadMinutes}
      />
      <DataSourceSection token={token} onTokenChange={setToken} tokenInputRef={tokenInputRef} />
      <UpdateSection version={version} />
    </div>
  );
}
