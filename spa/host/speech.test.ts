import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, fakeHost, flush } from '@/test/fake-host';
import { createBrowserSpeech, createHostSpeech, hostSpeechRate, VOICES_WAIT_MS } from './speech';

describe('hostSpeechRate', () => {
  it.each([
    [1, 0],
    [1.5, 5],
    [2, 10],
    [3, 10],
    [0.5, -5],
    [0, -10],
    [-1, -10],
    [1.25, 3],
    [0.75, -2],
    [Number.NaN, 0],
    ['fast', 0],
    [undefined, 0],
  ])('%s → %s', (rate, mapped) => {
    expect(hostSpeechRate(rate)).toBe(mapped);
  });
});

describe('speech inside the host', () => {
  function host() {
    const pending: Array<ReturnType<typeof deferred<unknown>>> = [];
    const fake = fakeHost({
      tts_speak: () => {
        const call = deferred<unknown>();
        pending.push(call);
        return call.promise;
      },
      tts_stop: () => {
        throw 'ignored';
      },
    });
    return { fake, pending, speech: createHostSpeech(() => fake.bridge) };
  }

  it('sends the text, the mapped rate and the language (null when none), and cannot pause', () => {
    const { fake, speech } = host();
    speech.speak('Hello', { rate: 1.5, language: 'en' });
    speech.speak('Hallo');
    expect(fake.callsOf('tts_speak')).toEqual([
      { text: 'Hello', rate: 5, lang: 'en' },
      { text: 'Hallo', rate: 0, lang: null },
    ]);
    expect(speech.canPause).toBe(false);
  });

  it('reports the end of a request only while no newer request (or stop) has come', async () => {
    const { pending, speech } = host();
    const a = { onDone: vi.fn(), onError: vi.fn() };
    const b = { onDone: vi.fn(), onError: vi.fn() };
    speech.speak('A', {}, a);
    speech.speak('B', {}, b);
    pending[0]!.resolve(null);
    pending[1]!.reject('tts failed: x');
    await flush();
    expect(a.onDone).not.toHaveBeenCalled();
    expect(b.onError).toHaveBeenCalledWith('tts failed: x');

    const c = { onDone: vi.fn() };
    speech.speak('C', {}, c);
    speech.stop();
    pending[2]!.resolve(null);
    await flush();
    expect(c.onDone).not.toHaveBeenCalled();
  });

  it('a stop is sent without waiting and its failure is ignored; a missing bridge fails the request', async () => {
    const { fake, speech } = host();
    speech.stop();
    expect(fake.callsOf('tts_stop')).toHaveLength(1);

    const bare = createHostSpeech(() => undefined);
    const onError = vi.fn();
    bare.speak('x', {}, { onError });
    bare.stop();
    await flush();
    // The stop came after the request: nothing is reported for it.
    expect(onError).not.toHaveBeenCalled();
    bare.speak('y', {}, { onError });
    await flush();
    expect(onError).toHaveBeenCalledTimes(1);
  });
});

class FakeUtterance {
  lang = '';
  rate = 1;
  voice: SpeechSynthesisVoice | null = null;
  onstart: (() => void) | null = null;
  onend: (() => void) | null = null;
  onerror: ((e: unknown) => void) | null = null;
  onboundary: ((e: { name?: string; charIndex?: number; charLength?: number }) => void) | null = null;
  constructor(readonly text: string) {}
}

function fakeSynthesis(voices: Array<Partial<SpeechSynthesisVoice>> = []) {
  const listeners = new Set<() => void>();
  const spoken: FakeUtterance[] = [];
  const synthesis = {
    voices,
    getVoices: () => synthesis.voices as SpeechSynthesisVoice[],
    speak: vi.fn((u: FakeUtterance) => spoken.push(u)),
    cancel: vi.fn(),
    pause: vi.fn(),
    resume: vi.fn(),
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
    voicesChanged: () => [...listeners].forEach((fn) => fn()),
  };
  const speech = createBrowserSpeech({
    synthesis: synthesis as unknown as SpeechSynthesis,
    Utterance: FakeUtterance as unknown as typeof SpeechSynthesisUtterance,
  });
  return { synthesis, spoken, speech };
}

const VOICES = [
  { voiceURI: 'urn:en', name: 'English', lang: 'en-US' },
  { voiceURI: 'urn:de', name: 'Deutsch', lang: 'DE-de' },
];

describe('speech in the browser', () => {
  afterEach(() => vi.useRealTimers());

  it('speaks at once when voices are known, with language, unmapped rate and the chosen voice', async () => {
    const { spoken, synthesis, speech } = fakeSynthesis(VOICES);
    const calls = { onStart: vi.fn(), onDone: vi.fn(), onBoundary: vi.fn() };
    speech.speak('Hallo', { language: 'de-AT', rate: 1.5 }, calls);
    await flush();
    const u = spoken[0]!;
    expect(synthesis.cancel).toHaveBeenCalled();
    expect(u).toMatchObject({ text: 'Hallo', lang: 'de-AT', rate: 1.5, voice: VOICES[1] });
    u.onstart?.();
    u.onboundary?.({ name: 'word', charIndex: 3 });
    u.onend?.();
    expect(calls.onStart).toHaveBeenCalled();
    expect(calls.onBoundary).toHaveBeenCalledWith({ charIndex: 3, charLength: 0 });
    expect(calls.onDone).toHaveBeenCalled();
  });

  it.each([
    ['the preferred voice by URI', 'urn:en', 'de', 'English'],
    ['the preferred voice by name', 'Deutsch', 'en', 'Deutsch'],
    ['a voice for the language', 'missing', 'de', 'Deutsch'],
    ['the default when nothing matches', null, 'fr', undefined],
  ])('picks %s', async (_label, voice, language, name) => {
    const { spoken, speech } = fakeSynthesis(VOICES);
    speech.speak('x', { voice, language });
    await flush();
    expect(spoken[0]!.voice?.name).toBe(name);
  });

  it('waits for the voices at most 1200 ms; a newer request or a stop in between wins', async () => {
    vi.useFakeTimers();
    const { spoken, synthesis, speech } = fakeSynthesis([]);
    speech.speak('first');
    speech.speak('second');
    await vi.advanceTimersByTimeAsync(VOICES_WAIT_MS - 1);
    expect(spoken).toEqual([]);
    synthesis.voices = VOICES;
    synthesis.voicesChanged();
    await flush();
    expect(spoken.map((u) => u.text)).toEqual(['second']);

    synthesis.voices = [];
    speech.speak('third');
    speech.stop();
    await vi.advanceTimersByTimeAsync(VOICES_WAIT_MS);
    expect(spoken.map((u) => u.text)).toEqual(['second']);
  });

  it('without speech synthesis a request fails at once', () => {
    const speech = createBrowserSpeech(null);
    const onError = vi.fn();
    speech.speak('x', {}, { onError });
    expect(speech.supported).toBe(false);
    expect(onError).toHaveBeenCalled();
  });
});
