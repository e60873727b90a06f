import { Collapse, Tooltip } from 'antd';
import { CircleHelp, ExternalLink } from 'lucide-react';
import { KEY_PREFIX, type AiPreset } from './aiPresets';
import { SafeLink } from './SafeLink';

const STEPS = [
  `到上面服务商官网注册并申请一个 API Key（${KEY_PREFIX} 开头的字符串）。`,
  '在「服务商 / 预设」里选对应项，baseURL 与模型名会自动填好。',
  '把 API Key 粘进「API Key」框，点「测试连接」确认通了，再「保存」。',
  '已配过的设备可点「复制当前配置分享」，在新设备点「粘贴配置自动填充」一键导入。',
];

/** How to obtain a key for the chosen preset, collapsed until asked for. */
export function AiKeyGuide({ preset }: { preset: AiPreset }) {
  const body = (
    <div className="flex flex-col gap-2 text-[12px] text-[var(--text-secondary)]">
      <div>
        <b className="text-[var(--text-primary)]">{preset.label}</b>：{preset.guide}
      </div>
      {preset.keyPage && (
        <div>
          申请入口：
          <Tooltip title="在系统浏览器中打开">
            <span>
              <SafeLink href={preset.keyPage} className="inline-flex items-center gap-1 break-all">
                {preset.keyPage}
                <ExternalLink size={12} />
              </SafeLink>
            </span>
          </Tooltip>
        </div>
      )}
      <div>
        通用步骤：
        <ol className="mt-1 list-decimal pl-5">
          {STEPS.map((step) => (
            <li key={step}>{step}</li>
          ))}
        </ol>
      </div>
    </div>
  );
  return (
    <Collapse
      size="small"
      items={[
        {
          key: 'guide',
          label: (
            <span className="inline-flex items-center gap-1">
              <CircleHelp size={14} /> 如何获取 API Key？
            </span>
          ),
          children: body,
        },
      ]}
    />
  );
}
