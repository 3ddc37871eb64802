// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { LocalLlmRuntime } from '@/model/local-ai/local-llm-runtime';
import { renderScreen } from '../../test/render';
import { LoadedModelAction } from './loaded-model';

const LOADED = { kind: 'loaded', modelId: 'qwen2.5-7b', memoryBytes: null, contextSize: 4096 } as const;

afterEach(() => act(() => LocalLlmRuntime.setState({ answering: 0, phase: 'idle' })));

describe('Eject', () => {
  it.each([
    { name: 'idle: enabled, says what it does', answering: 0, disabled: false, reason: 'Unload the model and free its memory' },
    { name: 'while an answer streams: greyed out, says why', answering: 1, disabled: true, reason: 'Can be ejected once the answer has ended' },
  ])('$name', async ({ answering, disabled, reason }) => {
    act(() => LocalLlmRuntime.setState({ answering }));
    const view = await renderScreen(<LoadedModelAction state={LOADED} />);
    const eject = view.byTestId('loaded-model-eject') as HTMLButtonElement;
    expect(eject.disabled).toBe(disabled);
    expect(eject.getAttribute('aria-description')).toBe(reason);
    // Hovering a disabled button shows nothing: the reason sits on what surrounds it.
    expect(eject.parentElement?.getAttribute('title')).toBe(reason);
  });
});
