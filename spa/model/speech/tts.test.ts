import { describe, expect, it, vi } from 'vitest';
import type { SpeakCallbacks, SpeakOptions, SpeechLayer } from '@/host/speech';
import { createTtsStore, TTS_RATE_KEY, TTS_VOICE_KEY, type TtsStorage } from './tts';

function fakeSpeech(canPause: boolean) {
  const log: string[] = [];
  const requests: Array<{ text: string; options: SpeakOptions; callbacks: SpeakCallbacks }> = [];
  const speech: SpeechLayer = {
    supported: true,
    canPause,
    speak: (text, options = {}, callbacks = {}) => {
      log.push(`speak ${text}`);
      requests.push({ text, options, callbacks });
    },
    stop: () => log.push('stop'),
    pause: () => log.push('pause'),
    resume: () => log.push('resume'),
  };
  return { speech, log, requests };
}

function memoryStorage(initial: Record<string, string> = {}): TtsStorage & { items: Record<string, string> } {
  const items = { ...initial };
  return {
    items,
    read: (key) => items[key] ?? null,
    write: (key, value) => void (items[key] = value),
    remove: (key) => void delete items[key],
  };
}

describe('Tts store', () => {
  it('starting B while A is read stops first, and the late end of A leaves B alone', () => {
    const { speech, log, requests } = fakeSpeech(false);
    const tts = createTtsStore(speech, memoryStorage());
    tts.getState().start('a', 'First **answer**');
    tts.getState().start('b', 'Second');
    expect(log).toEqual(['stop', 'speak First answer', 'stop', 'speak Second']);
    requests[0]!.callbacks.onDone?.();
    expect(tts.getState().speakingId).toBe('b');
    requests[1]!.callbacks.onError?.('tts failed');
    expect(tts.getState()).toMatchObject({ speakingId: null, paused: false });
  });

  it('a text with nothing speakable leaves the state as it is', () => {
    const { speech, log } = fakeSpeech(false);
    const tts = createTtsStore(speech, memoryStorage());
    tts.getState().start('a', '```\ncode only\n```');
    expect(log).toEqual([]);
    expect(tts.getState().speakingId).toBeNull();
  });

  it('guesses the language unless one is given, and passes the rate and voice', () => {
    const { speech, requests } = fakeSpeech(true);
    const tts = createTtsStore(speech, memoryStorage({ [TTS_RATE_KEY]: '1.5', [TTS_VOICE_KEY]: 'urn:x' }));
    tts.getState().start('a', 'Привет');
    tts.getState().start('b', 'Hello', 'en-GB');
    expect(requests.map((r) => r.options)).toEqual([
      { language: 'ru', rate: 1.5, voice: 'urn:x' },
      { language: 'en-GB', rate: 1.5, voice: 'urn:x' },
    ]);
  });

  it('toggling the message being read stops it inside the host', () => {
    const { speech, log } = fakeSpeech(false);
    const tts = createTtsStore(speech, memoryStorage());
    tts.getState().toggle('a', 'Hello');
    tts.getState().toggle('a', 'Hello');
    expect(log).toEqual(['stop', 'speak Hello', 'stop']);
    expect(tts.getState().speakingId).toBeNull();
  });

  it('toggling the message being read pauses and resumes it in the browser', () => {
    const { speech, log } = fakeSpeech(true);
    const tts = createTtsStore(speech, memoryStorage());
    tts.getState().toggle('a', 'Hello');
    tts.getState().toggle('a', 'Hello');
    expect(tts.getState()).toMatchObject({ speakingId: 'a', paused: true });
    tts.getState().toggle('a', 'Hello');
    expect(tts.getState()).toMatchObject({ speakingId: 'a', paused: false });
    expect(log.slice(2)).toEqual(['pause', 'resume']);
  });

  it('pause does nothing inside the host or while nothing is read', () => {
    const host = fakeSpeech(false);
    const tts = createTtsStore(host.speech, memoryStorage());
    tts.getState().start('a', 'Hello');
    tts.getState().pause();
    expect(tts.getState().paused).toBe(false);
    const browser = fakeSpeech(true);
    const idle = createTtsStore(browser.speech, memoryStorage());
    idle.getState().pause();
    expect(browser.log).toEqual([]);
  });

  it.each([
    ['1.25', 1.25],
    ['0', 1],
    ['-2', 1],
    ['fast', 1],
    ['', 1],
    [undefined, 1],
  ])('a stored rate of %j gives %s', (stored, rate) => {
    const tts = createTtsStore(fakeSpeech(true).speech, memoryStorage(stored === undefined ? {} : { [TTS_RATE_KEY]: stored }));
    expect(tts.getState().rate).toBe(rate);
  });

  it('setRate and setVoice store their values; no voice removes the entry', () => {
    const storage = memoryStorage({ [TTS_VOICE_KEY]: 'old' });
    const tts = createTtsStore(fakeSpeech(true).speech, storage);
    tts.getState().setRate(0.8);
    tts.getState().setVoice(null);
    expect(storage.items).toEqual({ [TTS_RATE_KEY]: '0.8' });
    tts.getState().setVoice('urn:v');
    expect(storage.items[TTS_VOICE_KEY]).toBe('urn:v');
  });

  it('does nothing where speech is not supported', () => {
    const speak = vi.fn();
    const tts = createTtsStore({ ...fakeSpeech(true).speech, supported: false, speak }, memoryStorage());
    tts.getState().start('a', 'Hello');
    expect(speak).not.toHaveBeenCalled();
    expect(tts.getState().speakingId).toBeNull();
  });
});

describe('a reading that fails', () => {
  it.each([
    ['the host cannot start its speech program', 'No such file or directory', 'Speech is not available on this device.'],
    ['the host has no voice for the language', "no winrt voice for 'bn'", 'No voice is installed for this language.'],
    ['the browser has no audio device', { error: 'audio-hardware' }, 'No audio output device is available.'],
    ['the browser has no voice for the language', { error: 'language-unavailable' }, 'No voice is installed for this language.'],
    ['the browser cannot synthesise', { error: 'synthesis-unavailable' }, 'Speech is not available on this device.'],
    ['the host has no sound device', 'audio output failed: No such file or directory', 'No audio output device is available.'],
    ['espeak-ng has no such voice', 'Error: The specified espeak-ng voice does not exist.', 'No voice is installed for this language.'],
    ['the host’s speech program ended with an error', 'speech program exited with code 2', 'speech program exited with code 2'],
    ['neither Windows synthesizer spoke', 'sapi failed: Exception calling Speak', 'sapi failed: Exception calling Speak'],
    ['an unknown host failure, in its own words', 'speech job failed: broken pipe', 'speech job failed: broken pipe'],
  ])('says so when %s', (_case, error, description) => {
    const { speech, requests } = fakeSpeech(false);
    const report = vi.fn();
    const tts = createTtsStore(speech, memoryStorage(), report);
    tts.getState().start('a', 'Hello');
    requests[0]!.callbacks.onError?.(error);
    expect(tts.getState().speakingId).toBeNull();
    expect(report).toHaveBeenCalledWith('Could not read aloud', description);
  });

  it.each([
    ['the browser reports it interrupted', false, { error: 'interrupted' }],
    ['the browser reports it cancelled', false, { error: 'canceled' }],
    ['a newer reading replaced it', true, 'No such file or directory'],
  ])('says nothing when %s', (_case, replaced, error) => {
    const { speech, requests } = fakeSpeech(false);
    const report = vi.fn();
    const tts = createTtsStore(speech, memoryStorage(), report);
    tts.getState().start('a', 'Hello');
    if (replaced) tts.getState().start('b', 'Again');
    requests[0]!.callbacks.onError?.(error);
    expect(report).not.toHaveBeenCalled();
  });
});
