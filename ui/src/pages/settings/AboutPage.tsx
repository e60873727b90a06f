import { Collapse, Typography } from 'antd';
import { ShieldCheck } from 'lucide-react';
import {
  AGREEMENT_EFFECTIVE_DATE,
  AGREEMENT_HEADING,
  AGREEMENT_SECTIONS,
  AGREEMENT_VERSION,
} from '../../agreement/agreementDocument';

function AgreementText() {
  return (
    <div data-testid="about-agreement">
      <div className="mb-3 font-bold text-[var(--text-primary)]">{AGREEMENT_HEADING}</div>
      {AGREEMENT_SECTIONS.map((section) => (
        <div key={section.heading} className="mb-3">
          <div className="mb-1 font-medium text-[var(--text-primary)]">{section.heading}</div>
          {section.paragraphs.map((p) => (
            <p key={p} className="mb-1 text-[13px] text-[var(--text-secondary)]">
              {p}
            </p>
          ))}
        </div>
      ))}
    </div>
  );
}

export function AboutPage() {
  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-4" data-testid="about-page">
      <div>
        <Typography.Title level={3} style={{ marginBottom: 4 }}>
          关于
        </Typography.Title>
        <Typography.Text type="secondary">看台 Terrace · 2026 世界杯北京时间赛程与比分（纯资讯）</Typography.Text>
      </div>
      <div className="flex gap-3 rounded-lg border border-[var(--border)] bg-[var(--card)] p-4">
        <ShieldCheck size={20} className="shrink-0 text-[var(--wc-green)]" />
        <p className="text-[13px] leading-relaxed text-[var(--text-secondary)]">
          {'看台 Terrace 是'}
          <b>独立第三方资讯工具</b>
          {'，仅展示赛程、比分、积分等公开事实数据，'}
          <b>与 FIFA 及官方转播机构无关</b>
          {'。本软件不含、也绝不提供任何投注、下注、赔率、盘口或博彩导流功能。比赛直播请通过 CCTV / 咪咕等持权转播平台观看。'}
        </p>
      </div>
      <Collapse
        items={[
          {
            key: 'agreement',
            label: (
              <span>
                用户协议与免责声明
                <span className="ml-2 text-[12px] text-[var(--text-secondary)]">
                  {`${AGREEMENT_VERSION}（${AGREEMENT_EFFECTIVE_DATE} 生效）`}
                </span>
              </span>
            ),
            children: <AgreementText />,
          },
        ]}
      />
    </div>
  );
}
