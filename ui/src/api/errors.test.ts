import { describe, expect, it } from 'vitest';
import { errorCode, errorMessage, normalizeError } from './errors';

describe('normalizeError', () => {
  it.each([
    ['a command error object', { code: 'NOT_FOUND', message: '未找到: x', extra: 1 }, { code: 'NOT_FOUND', message: '未找到: x' }],
    ['an object with only a text message', new Error('boom'), { code: 'UNKNOWN', message: 'boom' }],
    ['a plain-text shell refusal', 'Command foo not found', { code: 'UNKNOWN', message: 'Command foo not found' }],
    ['a text holding a serialised error', '{"code":"IO_ERROR","message":"IO 错误: x","at":3}', { code: 'IO_ERROR', message: 'IO 错误: x', at: 3 }],
    ['a text holding JSON without a message', '{"code":"X"}', { code: 'UNKNOWN', message: '{"code":"X"}' }],
    ['an object with a numeric code and no text message', { code: 5 }, { code: 'UNKNOWN', message: '[object Object]' }],
    ['null', null, { code: 'UNKNOWN', message: 'null' }],
    ['undefined', undefined, { code: 'UNKNOWN', message: 'undefined' }],
    ['a numeric JSON text', '42', { code: 'UNKNOWN', message: '42' }],
  ])('normalises %s', (_label, input, expected) => {
    expect(normalizeError(input)).toEqual(expected);
  });

  it('exposes the message and the code', () => {
    const err = { code: 'AI_NOT_CONFIGURED', message: '尚未配置' };
    expect([errorCode(err), errorMessage(err)]).toEqual(['AI_NOT_CONFIGURED', '尚未配置']);
  });
});
