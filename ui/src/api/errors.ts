import type { CommandError } from './types';

const isText = (v: unknown): v is string => typeof v === 'string';

/**
 * Brings whatever a rejected call delivers into one `{code, message}` shape:
 * the core's error object, an `Error`, the shell's plain-text refusals, or a
 * text that itself carries a serialised error object.
 */
export function normalizeError(err: unknown): CommandError {
  if (typeof err === 'object' && err !== null) {
    const { code, message } = err as { code?: unknown; message?: unknown };
    if (isText(code) && isText(message)) return { code, message };
    if (isText(message)) return { code: 'UNKNOWN', message };
  }
  const text = isText(err) ? err : String(err);
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed === 'object' && parsed !== null) {
      const { code, message } = parsed as { code?: unknown; message?: unknown };
      if (code && message) return parsed as CommandError;
    }
  } catch {
    // Not JSON: the text itself is the message.
  }
  return { code: 'UNKNOWN', message: text };
}

export const errorMessage = (err: unknown): string => normalizeError(err).message;
export const errorCode = (err: unknown): string => normalizeError(err).code;
