import { useEffect, useState } from 'react';
import { message } from 'antd';
import { aiConfigApi } from '../../api/commands';
import { errorMessage } from '../../api/errors';
import type { AiConfigStatus } from '../../api/types';
import { presetByKey } from './aiPresets';
import { fieldsForPreset, matchPresetKey, parseAiProfileText, profileInput, type ProfileFields } from './aiProfileText';

const DEEPSEEK = presetByKey('deepseek');
const START_FIELDS: ProfileFields = {
  providerKey: DEEPSEEK.key,
  baseUrl: DEEPSEEK.baseUrl,
  model: DEEPSEEK.defaultModel,
  apiKey: '',
};

/** The saved key, read back from the export; any failure leaves the field empty. */
async function savedKey(): Promise<string> {
  try {
    const parsed = parseAiProfileText(await aiConfigApi.exportConfig());
    return parsed.ok ? parsed.profile.apiKey : '';
  } catch {
    return '';
  }
}

/** State and actions of the AI model dialog; every opening reloads the saved profile. */
export function useAiModelDialog(open: boolean, onClose: () => void, onSaved: (s: AiConfigStatus) => void) {
  const [fields, setFields] = useState<ProfileFields>(START_FIELDS);
  const [loading, setLoading] = useState(false);
  const [saving, setSaving] = useState(false);
  const [testing, setTesting] = useState(false);
  const [testReply, setTestReply] = useState<string | null>(null);
  const [pasteBoxVisible, setPasteBoxVisible] = useState(false);
  const [pasteText, setPasteText] = useState('');

  useEffect(() => {
    if (!open) return;
    setTestReply(null);
    setPasteBoxVisible(false);
    setPasteText('');
    setLoading(true);
    aiConfigApi
      .getConfig()
      .then(async (status) => {
        if (!status.configured) return setFields(START_FIELDS);
        const baseUrl = status.baseUrl ?? null;
        const providerKey = matchPresetKey({ provider: status.provider, baseUrl });
        const apiKey = await savedKey();
        setFields({ providerKey, baseUrl: baseUrl ?? '', model: status.model, apiKey });
      })
      .catch((err) => {
        message.error(errorMessage(err));
      })
      .finally(() => setLoading(false));
  }, [open]);

  const edit = (patch: Partial<ProfileFields>) => setFields((f) => ({ ...f, ...patch }));

  const choosePreset = (key: string) => {
    setTestReply(null);
    setFields((f) => fieldsForPreset(key, f));
  };

  const applyText = (text: string) => {
    const parsed = parseAiProfileText(text);
    if (!parsed.ok) return void message.error(`解析失败：${parsed.reason}`);
    const { profile } = parsed;
    setFields({
      providerKey: matchPresetKey(profile),
      baseUrl: profile.baseUrl ?? '',
      model: profile.model,
      apiKey: profile.apiKey,
    });
    setPasteBoxVisible(false);
    setPasteText('');
    setTestReply(null);
    message.success('已从配置填入，请确认后保存');
  };

  const paste = async () => {
    let text: string;
    try {
      text = await navigator.clipboard.readText();
    } catch {
      setPasteBoxVisible(true);
      return void message.info('无法直接读取剪贴板，请把配置粘到下方文本框');
    }
    applyText(text);
  };

  const share = async () => {
    try {
      const doc = await aiConfigApi.exportConfig();
      await navigator.clipboard.writeText(doc);
      message.success('已复制配置到剪贴板，可粘贴到其它设备 / App');
    } catch (err) {
      message.error(errorMessage(err));
    }
  };

  const test = async () => {
    const input = profileInput(fields);
    if (!input.model) return void message.warning('请先填写模型名');
    if (!input.apiKey) return void message.warning('请先填写 API Key');
    setTesting(true);
    setTestReply(null);
    try {
      const result = await aiConfigApi.testConfig(input);
      setTestReply(result.replyPreview || '（模型已响应）');
      message.success('连接成功');
    } catch (err) {
      message.error(errorMessage(err));
    } finally {
      setTesting(false);
    }
  };

  const save = async () => {
    const input = profileInput(fields);
    if (!input.model) return void message.warning('请填写模型名');
    if (!input.apiKey) return void message.warning('请填写 API Key');
    setSaving(true);
    try {
      const status = await aiConfigApi.saveConfig(input);
      message.success('AI 模型已配置');
      onSaved(status);
      onClose();
    } catch (err) {
      message.error(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };

  const clear = async () => {
    setSaving(true);
    try {
      await aiConfigApi.clearConfig();
      const status = await aiConfigApi.getConfig();
      message.success('已清空 AI 配置');
      onSaved(status);
      onClose();
    } catch (err) {
      message.error(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };

  return {
    fields,
    loading,
    saving,
    testing,
    testReply,
    pasteBoxVisible,
    pasteText,
    setPasteText,
    edit,
    choosePreset,
    applyText,
    paste,
    share,
    test,
    save,
    clear,
  };
}
