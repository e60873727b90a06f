import { useState, type Ref } from 'react';
import { Button, Input, message, type InputRef } from 'antd';
import { Database } from 'lucide-react';
import { configApi, scoreApi } from '../../api/commands';
import { errorMessage } from '../../api/errors';
import { opener } from '../../bridge/native';
import { SettingsSection } from './SettingsSection';
import { FOOTBALL_DATA_REGISTER_URL } from './settingsRules';

interface Props {
  token: string;
  onTokenChange: (token: string) => void;
  tokenInputRef: Ref<InputRef>;
}

/** Stores the token, then asks the core to fetch the results it can now reach. */
async function saveToken(raw: string): Promise<void> {
  const value = raw.trim();
  try {
    await configApi.set('football_data_token', value);
  } catch (err) {
    message.error(`保存失败：${errorMessage(err)}`);
    return;
  }
  if (value === '') {
    message.success('已清空 token，仅用离线赛程');
    return;
  }
  message.success('已保存，正在联网回填赛果…');
  try {
    const count = await scoreApi.backfillScores();
    if (count > 0) message.success(`已联网回填 ${count} 场赛果，预测可揭晓了`);
    else message.success('已保存（暂无可回填的赛果，可能比赛还没结束）');
  } catch (err) {
    message.warning(`已保存，但联网回填失败：${errorMessage(err)}`);
  }
}

export function DataSourceSection({ token, onTokenChange, tokenInputRef }: Props) {
  const [savingToken, setSavingToken] = useState(false);
  const save = () => {
    setSavingToken(true);
    void saveToken(token).finally(() => setSavingToken(false));
  };
  return (
    <SettingsSection id="data-source" icon={<Database size={16} className="text-[var(--wc-info)]" />} title="数据源与防剧透">
      <p className="mb-3 text-[12px] leading-relaxed text-[var(--text-secondary)]">
        {'赛程/比分来自公开数据源：'}
        <b>{' openfootball'}</b>
        {'（CC0 公共领域，离线兜底）与'}
        <b>{' football-data.org'}</b>
        {'（免费层，赛事代码 WC，增量比分）。 仅使用公开授权数据，'}
        <b>不抓取 CCTV / 咪咕等持权转播方</b>
        {'。比分可能有延迟，仅供参考。'}
      </p>
      <div className="rounded-lg border border-[var(--border)] bg-[var(--card-2)] p-3">
        <div className="text-[13px] font-medium text-[var(--text-primary)]">
          football-data API Token（可选，但预测揭晓 / LIVE 比分需要它）
        </div>
        <p className="mt-1 text-[12px] leading-relaxed text-[var(--text-secondary)]">
          {'不填则只有 openfootball 离线赛程（比分常滞后、预测可能一直「待揭晓」）。 填入后会联网增量更新 LIVE 比分、并把已结束比赛的赛果补齐揭晓。'}
          <b>{' 免费 token 需每位用户自行注册'}</b>
          {'（各用各的配额），仅本地保存、不上传。'}
          <Button
            type="link"
            size="small"
            onClick={() => void opener.openUrl(FOOTBALL_DATA_REGISTER_URL).catch(() => {})}
          >
            前往注册 →
          </Button>
        </p>
        <div className="mt-2 flex items-center gap-2">
          <Input.Password
            ref={tokenInputRef}
            value={token}
            onChange={(e) => onTokenChange(e.target.value)}
            placeholder="粘贴 football-data token…"
            style={{ maxWidth: 320 }}
            aria-label="football-data token"
          />
          <Button type="primary" autoInsertSpace={false} loading={savingToken} onClick={save}>
            保存
          </Button>
        </div>
      </div>
      <p className="mt-3 text-[12px] text-[var(--text-secondary)]">
        <b>防剧透模式</b>
        {'：顶栏「眼睛」图标一键隐藏全局比分，适合还没看回放时使用（偏好本地记忆）。'}
      </p>
    </SettingsSection>
  );
}
