/**
 * Reading text aloud: through the host's speech synthesizer ("tts_speak" / "tts_stop") inside the
 * desktop host, through the browser's Web Speech API elsewhere. Every request gets a number; the
 * callbacks of a request that a newer one (or a stop) has replaced are never called.
 */
import { getHostBridge, isDesktopHost, type QuorbleBridge } from './bridge';
import { desktopInvoker } from './commands';

export interface SpeakOptions {
  language?: string | null;
  /** 1 is normal speed. */
  rate?: number;
  /** A voice URI or name (browser only). */
  voice?: string | null;
}

export interface SpeakCallbacks {
  onStart?: () => void;
  onDone?: () => void;
  onError?: (error: unknown) => void;
  onBoundary?: (boundary: { charIndex: number; charLength: number }) => void;
}

export interface SpeechLayer {
  readonly supported: boolean;
  readonly canPause: boolean;
  speak(text: string, options?: SpeakOptions, callbacks?: SpeakCallbacks): void;
  stop(): void;
  pause(): void;
  resume(): void;
}

/** The host's rate scale is −10..10 with 0 normal; the client's is a factor with 1 normal. */
export function hostSpeechRate(rate: unknown): number {
  const factor = typeof rate === 'number' && !Number.isNaN(rate) ? rate : 1;
  // Halves go up: (x − 1) × 10 + 0.5, rounded down.
  const mapped = Math.floor((factor - 1) * 10 + 0.5);
  return Math.min(10, Math.max(-10, mapped));
}

export function createHostSpeech(getBridge: () => QuorbleBridge | undefined = getHostBridge): SpeechLayer {
  const invoke = desktopInvoker(getBridge, () => new Error('desktop runtime not available'));
  let request = 0;
  return {
    supported: true,
    canPause: false,
    speak(text, options = {}, callbacks = {}) {
      const mine = ++request;
      const call = invoke('tts_speak', { text, rate: hostSpeechRate(options.rate), lang: options.language ?? null });
      // The host answers "tts_speak" only when the speech has ended or was stopped.
      call.then(
        () => {
          if (mine === request) callbacks.onDone?.();
        },
        (error: unknown) => {
          if (mine === request) callbacks.onError?.(error);
        },
      );
    },
    stop() {
      // A stop also outdates the request being read, so its completion reports nothing.
      request += 1;
      void invoke('tts_stop').catch(() => undefined);
    },
    pause: () => undefined,
    resume: () => undefined,
  };
}

/** How long to wait for a browser's voice list before speaking with its default voice. */
export const VOICES_WAIT_MS = 1200;

export interface WebSpeechApi {
  synthesis: SpeechSynthesis;
  Utterance: typeof SpeechSynthesisUtterance;
}

export function pickVoice(voices: readonly SpeechSynthesisVoice[], voiceId: string | null | undefined, language?: string | null) {
  if (voiceId) {
    const preferred = voices.find((voice) => voice.voiceURI === voiceId || voice.name === voiceId);
    if (preferred) return preferred;
  }
  if (language) {
    const prefix = language.toLowerCase().slice(0, 2);
    const match = voices.find((voice) => voice.lang.toLowerCase().startsWith(prefix));
    if (match) return match;
  }
  return undefined;
}

function waitForVoices(synthesis: SpeechSynthesis): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      synthesis.removeEventListener('voiceschanged', done);
      resolve();
    };
    const timer = setTimeout(done, VOICES_WAIT_MS);
    synthesis.addEventListener('voiceschanged', done);
  });
}

export function createBrowserSpeech(api: WebSpeechApi | null): SpeechLayer {
  let request = 0;
  // Held while it speaks: some engines drop the events of an utterance nothing refers to.
  let utterance: SpeechSynthesisUtterance | null = null;
  // Asked once at load so that the list is filled by the first request.
  try {
    api?.synthesis.getVoices();
  } catch {
    // Some engines throw before they are ready; the wait in `speak` covers that.
  }

  return {
    supported: api !== null,
    canPause: true,
    speak(text, options = {}, callbacks = {}) {
      if (!api) {
        callbacks.onError?.(new Error('speech synthesis not available'));
        return;
      }
      const { synthesis, Utterance } = api;
      synthesis.cancel();
      const mine = ++request;
      const ready = synthesis.getVoices().length === 0 ? waitForVoices(synthesis) : Promise.resolve();
      void ready.then(() => {
        if (mine !== request) return;
        const next = new Utterance(text);
        if (options.language) next.lang = options.language;
        if (typeof options.rate === 'number') next.rate = options.rate;
        const voice = pickVoice(synthesis.getVoices(), options.voice, options.language);
        if (voice) next.voice = voice;
        const forget = () => {
          if (utterance === next) utterance = null;
        };
        next.onstart = () => callbacks.onStart?.();
        next.onend = () => {
          forget();
          callbacks.onDone?.();
        };
        next.onerror = (event) => {
          forget();
          callbacks.onError?.(event);
        };
        next.onboundary = (event) => {
          if (event.name !== undefined && event.name !== 'word') return;
          if (typeof event.charIndex !== 'number') return;
          callbacks.onBoundary?.({ charIndex: event.charIndex, charLength: event.charLength ?? 0 });
        };
        utterance = next;
        synthesis.speak(next);
      });
    },
    stop() {
      // Outdates a request still waiting for voices, which would otherwise start after the stop.
      request += 1;
      utterance = null;
      api?.synthesis.cancel();
    },
    pause() {
      api?.synthesis.pause();
    },
    resume() {
      api?.synthesis.resume();
    },
  };
}

function webSpeechApi(): WebSpeechApi | null {
  try {
    if (typeof window === 'undefined') return null;
    const synthesis = window.speechSynthesis;
    const Utterance = window.SpeechSynthesisUtterance;
    return synthesis && typeof Utterance === 'function' ? { synthesis, Utterance } : null;
  } catch {
    return null;
  }
}

// Host presence is decided once, when speech is first needed by this page: it does not change.
const layer: SpeechLayer = isDesktopHost() ? createHostSpeech() : createBrowserSpeech(webSpeechApi());

export const ttsSupported = (): boolean => layer.supported;
export const ttsCanPause = (): boolean => layer.canPause;
export const ttsSpeak = (text: string, options?: SpeakOptions, callbacks?: SpeakCallbacks): void =>
  layer.speak(text, options, callbacks);
export const ttsStop = (): void => layer.stop();
export const ttsPause = (): void => layer.pause();
export const ttsResume = (): void => layer.resume();
export const speechLayer = layer;
