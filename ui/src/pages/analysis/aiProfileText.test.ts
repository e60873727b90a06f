import { describe, expect, it } from 'vitest';
import { AI_PRESETS, presetByKey } from './aiPresets';
import {
  fieldsForPreset,
  matchPresetKey,
  normalizeAiProvider,
  parseAiProfileText,
  profileInput,
} from './aiProfileText';

const MOONSHOT_URL = presetByKey('moonshot').baseUrl;

describe('normalizeAiProvider', () => {
  it.each([
    ['anthropic', 'anthropic'],
    [' Claude-Code ', 'anthropic'],
    ['CLAUDE_CODE', 'anthropic'],
    ['claude', 'anthropic'],
    ['', 'openai_compatible'],
    ['gpt', 'openai_compatible'],
    ['claude code', 'openai_compatible'],
    ['openai_compatible', 'openai_compatible'],
  ])('%j gives %s', (text, protocol) => {
    expect(normalizeAiProvider(text)).toBe(protocol);
  });
});

describe('parseAiProfileText', () => {
  it.each([
    ['', '内容为空'],
    ['   \n', '内容为空'],
    ['abc', '不是合法 JSON，请粘贴完整的配置文本'],
    ['{"model":', '不是合法 JSON，请粘贴完整的配置文本'],
    ['null', '配置格式不正确'],
    ['3', '配置格式不正确'],
    ['"text"', '配置格式不正确'],
    ['{"provider":"openai"}', '未识别到 model / apiKey 字段'],
    ['{"model":"  ","apiKey":null}', '未识别到 model / apiKey 字段'],
    ['[]', '未识别到 model / apiKey 字段'],
    ['{"kind":"ai.profile","data":{"provider":"x"}}', '未识别到 model / apiKey 字段'],
  ])('%j is refused with %s', (text, reason) => {
    expect(parseAiProfileText(text)).toEqual({ ok: false, reason });
  });

  it.each([
    [
      'the shared document, read from its data',
      JSON.stringify({
        data: { apiKey: 'sk-1', baseURL: MOONSHOT_URL, model: 'moonshot-v1-8k', name: '看台 Terrace', provider: 'openai_compatible' },
        kind: 'ai.profile',
        v: 1,
      }),
      'openai_compatible',
      { provider: 'openai_compatible', baseUrl: MOONSHOT_URL, model: 'moonshot-v1-8k', apiKey: 'sk-1' },
    ],
    [
      'a bare object',
      '{"provider":" Claude ","baseUrl":" https://gw/v1 ","model":" m ","apiKey":" k "}',
      'Claude',
      { provider: 'anthropic', baseUrl: 'https://gw/v1', model: 'm', apiKey: 'k' },
    ],
    [
      'snake_case members and protocol',
      '{"protocol":"anthropic","base_url":"https://a","model":"m","api_key":"k"}',
      'anthropic',
      { provider: 'anthropic', baseUrl: 'https://a', model: 'm', apiKey: 'k' },
    ],
    [
      'a model without key',
      '{"model":"deepseek-chat"}',
      '',
      { provider: 'openai_compatible', baseUrl: null, model: 'deepseek-chat', apiKey: '' },
    ],
    [
      'an empty provider that does not fall through to protocol',
      '{"provider":"","protocol":"anthropic","model":"m","apiKey":"k"}',
      '',
      { provider: 'openai_compatible', baseUrl: null, model: 'm', apiKey: 'k' },
    ],
    [
      'a null provider that falls through to protocol',
      '{"provider":null,"protocol":"claude","model":"m","apiKey":"k"}',
      'claude',
      { provider: 'anthropic', baseUrl: null, model: 'm', apiKey: 'k' },
    ],
    [
      'a blank baseURL, taken before baseUrl and read as none',
      '{"baseURL":"  ","baseUrl":"https://x","model":"m","apiKey":"k"}',
      '',
      { provider: 'openai_compatible', baseUrl: null, model: 'm', apiKey: 'k' },
    ],
    [
      'numbers turned into text',
      '{"model":4,"apiKey":12}',
      '',
      { provider: 'openai_compatible', baseUrl: null, model: '4', apiKey: '12' },
    ],
    [
      'a document whose data is not an object, read as the object itself',
      '{"kind":"ai.profile","data":"x","model":"m","apiKey":"k"}',
      '',
      { provider: 'openai_compatible', baseUrl: null, model: 'm', apiKey: 'k' },
    ],
  ])('reads %s', (_, text, rawProvider, profile) => {
    expect(parseAiProfileText(text)).toEqual({ ok: true, rawProvider, profile });
  });
});

describe('matchPresetKey', () => {
  it.each([
    [{ provider: 'anthropic', baseUrl: MOONSHOT_URL }, 'moonshot'],
    [{ provider: 'openai_compatible', baseUrl: presetByKey('anthropic').baseUrl }, 'anthropic'],
    [{ provider: 'anthropic', baseUrl: null }, 'anthropic'],
    [{ provider: 'openai_compatible', baseUrl: null }, 'custom'],
    [{ provider: 'openai_compatible', baseUrl: `${MOONSHOT_URL}/` }, 'custom'],
    [{ provider: 'openai_compatible', baseUrl: '' }, 'custom'],
  ])('%j belongs to %s', (profile, key) => {
    expect(matchPresetKey(profile)).toBe(key);
  });

  it('maps every preset with a base URL back to itself', () => {
    for (const p of AI_PRESETS.filter((x) => x.baseUrl)) {
      expect(matchPresetKey({ provider: p.protocol, baseUrl: p.baseUrl })).toBe(p.key);
    }
  });
});

describe('presets', () => {
  it('offers 14 presets, each default model among its choices', () => {
    expect(AI_PRESETS.map((p) => p.key)).toEqual([
      'deepseek', 'qwen', 'moonshot', 'zhipu', 'siliconflow', 'doubao', 'hunyuan',
      'openrouter', 'groq', 'openai', 'gemini', 'grok', 'anthropic', 'custom',
    ]);
    for (const p of AI_PRESETS.filter((x) => x.key !== 'custom')) {
      expect(p.models.map((c) => c.value)).toContain(p.defaultModel);
      expect(p.keyPage).toMatch(/^https:\/\//);
    }
  });

  it.each([['custom'], ['nope'], ['']])('presetByKey(%j) falls back to custom', (key) => {
    expect(presetByKey(key).key).toBe('custom');
  });

  const editing = { providerKey: 'deepseek', baseUrl: 'https://mine/v1', model: 'mine', apiKey: 'k' };
  it.each([
    ['custom', { ...editing, providerKey: 'custom' }],
    ['anthropic', { providerKey: 'anthropic', baseUrl: 'https://api.anthropic.com', model: 'claude-opus-4-8', apiKey: 'k' }],
    ['qwen', { ...editing, providerKey: 'qwen', baseUrl: presetByKey('qwen').baseUrl, model: 'qwen-plus' }],
  ])('choosing %s gives %j', (key, fields) => {
    expect(fieldsForPreset(key, editing)).toEqual(fields);
  });

  it.each([
    [{ providerKey: 'moonshot', baseUrl: '  ', model: ' m ', apiKey: ' k ' }, { provider: 'openai_compatible', baseUrl: null, model: 'm', apiKey: 'k' }],
    [{ providerKey: 'anthropic', baseUrl: ' https://a ', model: 'm', apiKey: 'k' }, { provider: 'anthropic', baseUrl: 'https://a', model: 'm', apiKey: 'k' }],
  ])('sends %j as %j', (fields, input) => {
    expect(profileInput(fields)).toEqual(input);
  });
});
