import { AGREEMENT_VERSION } from '../stores/agreementStore';

export { AGREEMENT_VERSION };
export const AGREEMENT_EFFECTIVE_DATE = '2026-06-14';
export const AGREEMENT_HEADING = '看台 Terrace · 用户协议与免责声明';

export interface AgreementSection {
  heading: string;
  paragraphs: string[];
}

/** The user agreement and disclaimer, shown at first start and on the About page. */
export const AGREEMENT_SECTIONS: AgreementSection[] = [
  {
    heading: '一、软件性质',
    paragraphs: [
      '本软件是独立开发的资讯工具，并非由任何官方机构制作，仅用于展示 2026 年世界杯的公开资讯，包括赛程、比分、积分榜和球队信息。',
      '本软件与国际足联（FIFA）、各国家或地区足球协会以及任何官方转播机构均不存在隶属、授权或合作关系。',
    ],
  },
  {
    heading: '二、数据来源与时效',
    paragraphs: [
      '本软件展示的比赛数据来自第三方公开数据源，可能存在延迟、缺漏或错误，请以官方发布的信息为准。',
      '本软件不抓取、不使用任何持权转播方受保护的接口或内容。',
    ],
  },
  {
    heading: '三、禁止用途（重点）',
    paragraphs: [
      '严禁将本软件、其中的数据或任何功能用于赌博、投注或任何形式的付费体育竞猜。',
      '如用户违反上述规定，由此产生的一切法律后果由用户本人独自承担。',
    ],
  },
  {
    heading: '四、无博彩声明',
    paragraphs: [
      '本软件不提供任何投注、下注、赔率、盘口或投注导流功能。',
      '软件内置的趣味预测是免费的娱乐功能，其奖励仅为命中率、连中纪录、徽章、称号等虚拟荣誉，不能兑现、兑换或转让。',
    ],
  },
  {
    heading: '五、AI 分析与生成内容免责',
    paragraphs: [
      '软件中由 AI 生成的分析、概率、观点和回答均为自动生成，可能存在错误，仅供参考，不构成任何建议，并会标注为 AI 生成的内容。',
      'AI 功能依托第三方提供的模型服务，由用户使用自己的 API 密钥自行配置，密钥只保存在用户本地设备上。用户须自行确保对该模型服务的合法使用，并自行承担由此产生的费用。',
      '请勿依据 AI 生成的内容进行任何赌博行为或作出重大决定。',
    ],
  },
  {
    heading: '六、直播与版权',
    paragraphs: [
      '本软件不提供任何比赛的直播或录播音视频。观看比赛请通过持有转播权的平台进行。',
    ],
  },
  {
    heading: '七、隐私与数据',
    paragraphs: [
      '你的个人偏好（如关注的球队、提醒设置）以及预测记录只保存在你的本地设备上，不会被上传，也不会被收集。',
    ],
  },
  {
    heading: '八、责任限制',
    paragraphs: [
      '在法律允许的范围内，对于因使用或无法使用本软件而造成的任何直接或间接损失，开发者不承担责任。',
    ],
  },
  {
    heading: '九、未成年人',
    paragraphs: ['未成年人应在监护人的陪同下使用本软件。'],
  },
  {
    heading: '十、协议的接受与变更',
    paragraphs: [
      '点击「同意并进入」即表示你已阅读并接受本协议的全部内容；如不同意，请退出本软件。',
      '本协议可能会更新，更新后将在软件启动时再次向你展示；继续使用即视为你接受新版本的协议。',
    ],
  },
];

/** The document heading and every section, as one block of text. */
export function AgreementText() {
  return (
    <div className="text-[13px] leading-[1.7]">
      <h3 className="mb-3 font-score text-[15px] font-semibold text-[var(--text-primary)]">{AGREEMENT_HEADING}</h3>
      {AGREEMENT_SECTIONS.map((section) => (
        <section key={section.heading} className="mb-3">
          <h4 className="mb-1 text-[13px] font-semibold text-[var(--text-primary)]">{section.heading}</h4>
          {section.paragraphs.map((p) => (
            <p key={p} className="mb-1 text-[var(--text-secondary)]">
              {p}
            </p>
          ))}
        </section>
      ))}
    </div>
  );
}
