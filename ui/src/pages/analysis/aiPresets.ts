/**
 * The model services the dialog offers ready-made. Hosts, key pages and key
 * prefixes live only here, so a vendor moving its endpoints is a one-line fix.
 */
export type AiProtocol = 'openai_compatible' | 'anthropic';

export interface ModelChoice {
  value: string;
  label: string;
}

export interface AiPreset {
  key: string;
  label: string;
  protocol: AiProtocol;
  baseUrl: string;
  defaultModel: string;
  models: ModelChoice[];
  /** Where the user obtains a key; empty when the preset has none. */
  keyPage: string;
  /** Shown after the label and "：" in the key guide. */
  guide: string;
}

/** The prefix most providers' keys begin with. */
export const KEY_PREFIX = 'sk-';

const m = (value: string, label: string): ModelChoice => ({ value, label });

export const AI_PRESETS: readonly AiPreset[] = [
  {
    key: 'deepseek',
    label: 'DeepSeek（深度求索）',
    protocol: 'openai_compatible',
    baseUrl: 'https://api.deepseek.com/v1',
    defaultModel: 'deepseek-chat',
    models: [m('deepseek-chat', 'DeepSeek-V3（通用）'), m('deepseek-reasoner', 'DeepSeek-R1（推理）')],
    keyPage: 'https://platform.deepseek.com/api_keys',
    guide: '登录 platform.deepseek.com → 左侧「API keys」→ 新建密钥（sk- 开头）。国内直连、便宜。',
  },
  {
    key: 'qwen',
    label: '通义千问（阿里百炼 DashScope）',
    protocol: 'openai_compatible',
    baseUrl: 'https://dashscope.aliyuncs.com/compatible-mode/v1',
    defaultModel: 'qwen-plus',
    models: [
      m('qwen-plus', '通义千问 Plus（均衡）'),
      m('qwen-turbo', '通义千问 Turbo（快/便宜）'),
      m('qwen-max', '通义千问 Max（最强）'),
    ],
    keyPage: 'https://bailian.console.aliyun.com/?tab=model#/api-key',
    guide:
      '登录阿里云百炼 bailian.console.aliyun.com →「API-KEY」→ 创建（sk- 开头）。国内直连，baseURL 用 compatible-mode/v1。',
  },
  {
    key: 'moonshot',
    label: 'Kimi（月之暗面 Moonshot）',
    protocol: 'openai_compatible',
    baseUrl: 'https://api.moonshot.cn/v1',
    defaultModel: 'moonshot-v1-8k',
    models: [
      m('moonshot-v1-8k', 'Kimi v1 8K'),
      m('moonshot-v1-32k', 'Kimi v1 32K'),
      m('moonshot-v1-128k', 'Kimi v1 128K'),
      m('kimi-k2-0711-preview', 'Kimi K2（预览）'),
    ],
    keyPage: 'https://platform.moonshot.cn/console/api-keys',
    guide: '登录 platform.moonshot.cn →「API Key 管理」→ 新建。国内直连。',
  },
  {
    key: 'zhipu',
    label: '智谱 GLM',
    protocol: 'openai_compatible',
    baseUrl: 'https://open.bigmodel.cn/api/paas/v4',
    defaultModel: 'glm-4-flash',
    models: [m('glm-4-flash', 'GLM-4-Flash（免费）'), m('glm-4-plus', 'GLM-4-Plus'), m('glm-4.6', 'GLM-4.6')],
    keyPage: 'https://open.bigmodel.cn/usercenter/apikeys',
    guide: '登录 open.bigmodel.cn →「API Keys」→ 复制密钥。glm-4-flash 免费额度足够试用。',
  },
  {
    key: 'siliconflow',
    label: '硅基流动 SiliconFlow（聚合）',
    protocol: 'openai_compatible',
    baseUrl: 'https://api.siliconflow.cn/v1',
    defaultModel: 'deepseek-ai/DeepSeek-V3',
    models: [
      m('deepseek-ai/DeepSeek-V3', 'DeepSeek-V3'),
      m('deepseek-ai/DeepSeek-R1', 'DeepSeek-R1（推理）'),
      m('Qwen/Qwen2.5-72B-Instruct', 'Qwen2.5-72B'),
    ],
    keyPage: 'https://cloud.siliconflow.cn/account/ak',
    guide:
      '登录 cloud.siliconflow.cn →「API 密钥」→ 新建。聚合 DeepSeek/Qwen 等 200+ 模型，国内直连、有免费额度。模型名形如 deepseek-ai/DeepSeek-V3。',
  },
  {
    key: 'doubao',
    label: '豆包（火山方舟 Volcengine Ark）',
    protocol: 'openai_compatible',
    baseUrl: 'https://ark.cn-beijing.volces.com/api/v3',
    defaultModel: 'doubao-pro-32k',
    models: [m('doubao-pro-32k', '豆包 Pro 32K'), m('doubao-pro-4k', '豆包 Pro 4K'), m('doubao-lite-32k', '豆包 Lite 32K')],
    keyPage: 'https://console.volcengine.com/ark',
    guide:
      '登录火山引擎方舟 console.volcengine.com/ark → 开通模型 +「API Key」。模型名也可填开通后的「接入点 ID」（ep- 开头）。国内直连。',
  },
  {
    key: 'hunyuan',
    label: '腾讯混元 Hunyuan',
    protocol: 'openai_compatible',
    baseUrl: 'https://api.hunyuan.cloud.tencent.com/v1',
    defaultModel: 'hunyuan-turbo',
    models: [m('hunyuan-turbo', '混元 Turbo'), m('hunyuan-lite', '混元 Lite（便宜）'), m('hunyuan-t1-latest', '混元 T1（推理）')],
    keyPage: 'https://console.cloud.tencent.com/hunyuan/api-key',
    guide: '登录腾讯云 console.cloud.tencent.com/hunyuan →「API KEY」→ 创建。国内直连。',
  },
  {
    key: 'openrouter',
    label: 'OpenRouter（聚合多模型）',
    protocol: 'openai_compatible',
    baseUrl: 'https://openrouter.ai/api/v1',
    defaultModel: 'deepseek/deepseek-chat',
    models: [
      m('deepseek/deepseek-chat', 'DeepSeek V3'),
      m('anthropic/claude-3.5-sonnet', 'Claude 3.5 Sonnet'),
      m('openai/gpt-4o-mini', 'GPT-4o mini'),
    ],
    keyPage: 'https://openrouter.ai/keys',
    guide: 'openrouter.ai →「Keys」→ 创建。一个 key 可调多家模型，模型名形如 厂商/模型。多需代理。',
  },
  {
    key: 'groq',
    label: 'Groq（超快推理）',
    protocol: 'openai_compatible',
    baseUrl: 'https://api.groq.com/openai/v1',
    defaultModel: 'llama-3.3-70b-versatile',
    models: [m('llama-3.3-70b-versatile', 'Llama 3.3 70B'), m('llama-3.1-8b-instant', 'Llama 3.1 8B（快）')],
    keyPage: 'https://console.groq.com/keys',
    guide: 'console.groq.com/keys 创建。海外、极快、有免费额度；国内多需代理。',
  },
  {
    key: 'openai',
    label: 'OpenAI',
    protocol: 'openai_compatible',
    baseUrl: 'https://api.openai.com/v1',
    defaultModel: 'gpt-4o-mini',
    models: [m('gpt-4o-mini', 'GPT-4o mini（便宜）'), m('gpt-4o', 'GPT-4o')],
    keyPage: 'https://platform.openai.com/api-keys',
    guide: 'platform.openai.com →「API keys」→ Create new secret key。国内多数需自备网络代理。',
  },
  {
    key: 'gemini',
    label: 'Google Gemini',
    protocol: 'openai_compatible',
    baseUrl: 'https://generativelanguage.googleapis.com/v1beta/openai',
    defaultModel: 'gemini-2.0-flash',
    models: [
      m('gemini-2.0-flash', 'Gemini 2.0 Flash'),
      m('gemini-1.5-pro', 'Gemini 1.5 Pro'),
      m('gemini-1.5-flash', 'Gemini 1.5 Flash'),
    ],
    keyPage: 'https://aistudio.google.com/apikey',
    guide: 'Google AI Studio aistudio.google.com/apikey 创建。用 OpenAI 兼容端点；国内多需代理。',
  },
  {
    key: 'grok',
    label: 'xAI Grok',
    protocol: 'openai_compatible',
    baseUrl: 'https://api.x.ai/v1',
    defaultModel: 'grok-2-latest',
    models: [m('grok-2-latest', 'Grok 2（最新）'), m('grok-2', 'Grok 2（固定版）')],
    keyPage: 'https://console.x.ai/',
    guide: 'xAI console.x.ai 创建密钥。国内多需代理。',
  },
  {
    key: 'anthropic',
    label: 'Anthropic Claude',
    protocol: 'anthropic',
    baseUrl: 'https://api.anthropic.com',
    defaultModel: 'claude-opus-4-8',
    models: [
      m('claude-opus-4-8', 'Claude Opus 4.8'),
      m('claude-sonnet-4-6', 'Claude Sonnet 4.6'),
      m('claude-haiku-4-5-20251001', 'Claude Haiku 4.5'),
    ],
    keyPage: 'https://console.anthropic.com/settings/keys',
    guide: 'console.anthropic.com → Settings → API Keys（sk-ant- 开头）。国内多数需自备网络代理。',
  },
  {
    key: 'custom',
    label: '自定义（OpenAI 兼容）',
    protocol: 'openai_compatible',
    baseUrl: '',
    defaultModel: '',
    models: [],
    keyPage: '',
    guide: '任意 OpenAI 兼容网关：填入它的 baseURL（到 /v1，如 https://xxx/v1）、模型名与 API Key 即可。',
  },
];

/** The preset with that key; an unknown key falls back to the last one, `custom`. */
export function presetByKey(key: string): AiPreset {
  return AI_PRESETS.find((p) => p.key === key) ?? AI_PRESETS[AI_PRESETS.length - 1];
}
