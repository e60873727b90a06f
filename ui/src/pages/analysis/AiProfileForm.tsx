import { AutoComplete, Form, Input, Select } from 'antd';
import { AI_PRESETS, KEY_PREFIX, presetByKey } from './aiPresets';
import type { ProfileFields } from './aiProfileText';

interface Props {
  fields: ProfileFields;
  onEdit: (patch: Partial<ProfileFields>) => void;
  onChoosePreset: (key: string) => void;
}

const PRESET_OPTIONS = AI_PRESETS.map((p) => ({ value: p.key, label: p.label }));

/** The four fields of the profile being edited. */
export function AiProfileForm({ fields, onEdit, onChoosePreset }: Props) {
  const modelOptions = presetByKey(fields.providerKey).models.map((c) => ({
    value: c.value,
    text: c.label,
    label: (
      <span>
        {c.label} <span className="text-[var(--text-muted)]">{c.value}</span>
      </span>
    ),
  }));
  const typed = (input: string) => input.toLowerCase();

  return (
    <Form layout="vertical" requiredMark={false} component="div">
      <Form.Item label="服务商 / 预设">
        <Select
          aria-label="服务商 / 预设"
          value={fields.providerKey}
          options={PRESET_OPTIONS}
          virtual={false}
          onChange={onChoosePreset}
        />
      </Form.Item>
      <Form.Item
        label="接口地址 baseURL"
        help="选服务商后会自动填好（一般到 /v1）；通常无需改，留空则用官方默认。"
      >
        <Input
          aria-label="接口地址 baseURL"
          value={fields.baseUrl}
          placeholder={presetByKey('deepseek').baseUrl}
          onChange={(e) => onEdit({ baseUrl: e.target.value })}
        />
      </Form.Item>
      <Form.Item label="模型名" help="可下拉选常用模型，也可直接手填自定义 model id。">
        <AutoComplete
          aria-label="模型名"
          value={fields.model}
          options={modelOptions}
          allowClear
          placeholder="选择或手填，如 deepseek-chat / qwen-plus / gpt-4o-mini"
          filterOption={(input, option) =>
            !!option &&
            (option.value.toLowerCase().includes(typed(input)) || option.text.toLowerCase().includes(typed(input)))
          }
          onChange={(value: string | undefined) => onEdit({ model: value ?? '' })}
        />
      </Form.Item>
      <Form.Item label="API Key">
        <Input.Password
          aria-label="API Key"
          value={fields.apiKey}
          autoComplete="off"
          placeholder={`${KEY_PREFIX}...`}
          onChange={(e) => onEdit({ apiKey: e.target.value })}
        />
      </Form.Item>
    </Form>
  );
}
