import type { AiProfile } from '../../api/types';
import { AI_PRESETS, presetByKey, type AiProtocol } from './aiPresets';

const ANTHROPIC_WORDS = new Set(['anthropic', 'claude', 'claude_code', 'claude-code']);

/** Must answer exactly as the core's own provider normalising does. */
export function normalizeAiProvider(text: string): AiProtocol {
  return ANTHROPIC_WORDS.has(text.trim().toLowerCase()) ? 'anthropic' : 'openai_compatible';
}

export interface ParsedProfile {
  provider: AiProtocol;
  baseUrl: string | null;
  model: string;
  apiKey: string;
}

export type ParseResult =
  | { ok: false; reason: string }
  | { ok: true; rawProvider: string; profile: ParsedProfile };

type Members = Record<string, unknown>;

/** Only a missing or null member falls through to the next name; an empty text is kept. */
function firstPresent(source: Members, names: string[]): string | null {
  for (const name of names) {
    const value = source[name];
    if (value !== undefined && value !== null) return String(value).trim();
  }
  return null;
}

const isObject = (v: unknown): v is Members => typeof v === 'object' && v !== null;

/**
 * Reads a profile pasted by the user: the "ai.profile" document that sharing
 * produces, or a bare object with the same members in the spellings other
 * tools use (snake_case, `protocol`, `baseURL`).
 */
export function parseAiProfileText(text: string): ParseResult {
  const trimmed = text.trim();
  if (!trimmed) return { ok: false, reason: '内容为空' };
  let doc: unknown;
  try {
    doc = JSON.parse(trimmed);
  } catch {
    return { ok: false, reason: '不是合法 JSON，请粘贴完整的配置文本' };
  }
  if (!isObject(doc)) return { ok: false, reason: '配置格式不正确' };
  const source = doc.kind === 'ai.profile' && isObject(doc.data) ? doc.data : doc;

  const rawProvider = firstPresent(source, ['provider', 'protocol']) ?? '';
  const model = firstPresent(source, ['model']) ?? '';
  const apiKey = firstPresent(source, ['apiKey', 'api_key']) ?? '';
  const baseUrl = firstPresent(source, ['baseURL', 'baseUrl', 'base_url']) || null;
  if (!model && !apiKey) return { ok: false, reason: '未识别到 model / apiKey 字段' };
  return { ok: true, rawProvider, profile: { provider: normalizeAiProvider(rawProvider), baseUrl, model, apiKey } };
}

/**
 * The preset a stored or pasted profile belongs to: the one with exactly its
 * base URL, else Anthropic for that protocol, else the free-form preset.
 */
export function matchPresetKey(profile: { provider: string; baseUrl: string | null }): string {
  const byUrl = AI_PRESETS.find((p) => p.baseUrl !== '' && p.baseUrl === profile.baseUrl);
  if (byUrl) return byUrl.key;
  return profile.provider === 'anthropic' ? 'anthropic' : 'custom';
}

/** The dialog's fields. */
export interface ProfileFields {
  providerKey: string;
  baseUrl: string;
  model: string;
  apiKey: string;
}

/** What the core receives: the chosen preset decides the protocol, whatever was pasted. */
export function profileInput(fields: ProfileFields): AiProfile {
  return {
    provider: presetByKey(fields.providerKey).protocol,
    baseUrl: fields.baseUrl.trim() || null,
    model: fields.model.trim(),
    apiKey: fields.apiKey.trim(),
  };
}

/** The fields a preset starts with; `custom` keeps whatever is being edited. */
export function fieldsForPreset(key: string, current: ProfileFields): ProfileFields {
  if (key === 'custom') return { ...current, providerKey: key };
  const preset = presetByKey(key);
  return { ...current, providerKey: key, baseUrl: preset.baseUrl, model: preset.defaultModel };
}
