import { Button, message, Switch } from 'antd';
import { Keyboard, Monitor, PictureInPicture2, Power } from 'lucide-react';
import { tickerApi } from '../../api/commands';
import { errorMessage } from '../../api/errors';
import { autostart } from '../../bridge/native';
import { SettingRow } from './SettingRow';
import { SettingsSection } from './SettingsSection';

interface Props {
  launchAtLogin: boolean;
  onLaunchAtLoginChange: (on: boolean) => void;
}

export function DesktopSection({ launchAtLogin, onLaunchAtLoginChange }: Props) {
  const setLaunchAtLogin = (on: boolean) => {
    // The switch follows the desktop entry, so it moves only once the shell has written it.
    (on ? autostart.enable() : autostart.disable()).then(
      () => onLaunchAtLoginChange(on),
      (err) => message.error(`设置开机自启失败：${errorMessage(err)}`),
    );
  };
  return (
    <SettingsSection icon={<Monitor size={16} className="text-[var(--wc-green)]" />} title="桌面体验" hint="（网页/手机做不到的功能）">
      <SettingRow
        top
        title={
          <>
            <PictureInPicture2 size={15} className="text-[var(--wc-gold)]" />
            置顶悬浮比分条
          </>
        }
        desc="看直播时第二屏常驻角落显示比分"
        control={
          <Button size="small" onClick={() => void tickerApi.toggleTicker().catch(() => {})}>
            开/关
          </Button>
        }
      />
      <SettingRow
        title={
          <>
            <Keyboard size={15} />
            全局热键
          </>
        }
        desc="任意界面一键呼出赛程（自定义改键后续支持）"
        control={
          <span className="rounded border border-[var(--border)] bg-[var(--card-2)] px-2 py-0.5 text-[12px]" style={{ fontFamily: 'var(--font-mono)' }}>
            Ctrl + Alt + C
          </span>
        }
      />
      <SettingRow
        title={
          <>
            <Power size={15} />
            开机自启「盯盘模式」
          </>
        }
        desc="世界杯期间随系统启动并最小化托盘"
        control={<Switch checked={launchAtLogin} onChange={setLaunchAtLogin} aria-label="开机自启" />}
      />
    </SettingsSection>
  );
}
