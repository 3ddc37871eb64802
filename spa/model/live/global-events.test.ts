import { describe, expect, it, vi } from 'vitest';
import { createGlobalEventRegistry, type GlobalEvent } from './global-events';

const quiet = () => ({ warn: vi.fn(), error: vi.fn() });

describe('global event registry', () => {
  it('calls every handler of a type, in the order they subscribed', () => {
    const registry = createGlobalEventRegistry(quiet());
    const seen: string[] = [];
    registry.register('call_ended', () => void seen.push('calls'));
    registry.register('call_ended', () => void seen.push('chat'));
    registry.register('other', () => void seen.push('other'));

    expect(registry.dispatch({ type: 'call_ended' })).toBe('handled');
    expect(seen).toEqual(['calls', 'chat']);
  });

  it('an unsubscribe removes only its own handler; the type is unhandled once none is left', () => {
    const log = quiet();
    const registry = createGlobalEventRegistry(log);
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = registry.register('call_ended', first);
    const stopSecond = registry.register('call_ended', second);

    stopFirst();
    stopFirst();
    registry.dispatch({ type: 'call_ended' });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);

    stopSecond();
    expect(registry.has('call_ended')).toBe(false);
    expect(registry.dispatch({ type: 'call_ended' })).toBe('unhandled');
    expect(log.warn).toHaveBeenCalledTimes(1);
  });

  it('the same handler subscribed twice sees each event once', () => {
    const registry = createGlobalEventRegistry(quiet());
    const handler = vi.fn();
    registry.register('msg', handler);
    registry.register('msg', handler);
    registry.dispatch({ type: 'msg' });
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it('a handler that throws or rejects is logged and the others still run', async () => {
    const log = quiet();
    const registry = createGlobalEventRegistry(log);
    const after = vi.fn();
    registry.register('msg', () => {
      throw new Error('bad');
    });
    registry.register('msg', () => Promise.reject(new Error('worse')));
    registry.register('msg', after);

    expect(registry.dispatch({ type: 'msg' })).toBe('failed');
    expect(after).toHaveBeenCalledTimes(1);
    await Promise.resolve();
    expect(log.error).toHaveBeenCalledTimes(2);
  });

  it('a handler that unsubscribes another during a dispatch does not cut that dispatch short', () => {
    const registry = createGlobalEventRegistry(quiet());
    const seen: GlobalEvent[] = [];
    let stopSecond = () => {};
    registry.register('msg', () => stopSecond());
    stopSecond = registry.register('msg', (event) => void seen.push(event));

    registry.dispatch({ type: 'msg', n: 1 });
    registry.dispatch({ type: 'msg', n: 2 });
    expect(seen).toEqual([{ type: 'msg', n: 1 }]);
  });

  it.each([
    ['not an object', 'text', 'invalid'],
    ['an array', [], 'invalid'],
    ['a record without a type', { n: 1 }, 'invalid'],
    ['a keep-alive', { ts: 1 }, 'keep-alive'],
  ])('%s is not dispatched', (_name, event, outcome) => {
    const registry = createGlobalEventRegistry(quiet());
    expect(registry.dispatch(event)).toBe(outcome);
  });
});
