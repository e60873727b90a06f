import { Button } from 'antd';
import { Info, RefreshCw } from 'lucide-react';
import { useUpdateStore } from '../../stores/updateStore';
import { SettingRow } from './SettingRow';
import { SettingsSection } from './SettingsSection';

export function UpdateSection({ version }: { version: string }) {
  const checking = useUpdateStore((s) => s.checking);
  const checkUpdate = useUpdateStore((s) => s.checkUpdate);
  return (
    <SettingsSection icon={<Info size={16} className="text-[var(--wc-green)]" />} title="关于与更新">
      <SettingRow
        top
        title="软件更新"
        desc={`当前版本 v${version}`}
        control={
          <Button
            aria-busy={checking}
            disabled={checking}
            onClick={() => void checkUpdate(false)}
            icon={<RefreshCw size={14} className={checking ? 'animate-spin' : undefined} />}
          >
            检查更新
          </Button>
        }
      />
      <p className="mt-2 text-[12px] leading-relaxed text-[var(--text-muted)]">
        {'看台 Terrace 是独立第三方资讯工具，仅展示赛程/比分/积分等公开事实数据，与 FIFA 及官方转播机构无关。 本软件不含、也绝不提供任何投注、下注、盘口、赔率或博彩导流功能。完整《用户协议与免责声明》见「关于」页。'}
      </p>
    </SettingsSection>
  );
}
