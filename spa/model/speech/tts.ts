import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { speechLayer, type SpeechLayer } from '@/host/speech';
import { speechFailure, speechFailureText } from '@/host/speech-failure';
import { guessSpeechLang, stripMarkdownForSpeech } from '@/lib/speech-text';
import { readItem, removeItem, writeItem } from '@/lib/storage';
import { t } from '@/lib/i18n';
import { toast } from '@/lib/toast';

export const TTS_RATE_KEY = '@quorble/tts-rate';
export const TTS_VOICE_KEY = '@quorble/tts-voice';

/** Which message is being read aloud, and how. */
export interface TtsState {
  speakingId: string | null;
  paused: boolean;
  /** 1 is normal speed. */
  rate: number;
  voiceId: string | null;
  supported: boolean;
  canPause: boolean;
  isSpeaking(messageId: string): boolean;
  setRate(rate: number): void;
  setVoice(voiceId: string | null): void;
  toggle(messageId: string, text: string, language?: string): void;
  start(messageId: string, text: string, language?: string): void;
  pause(): void;
  resume(): void;
  stop(): void;
}

export interface TtsStorage {
  read(key: string): string | null;
  write(key: string, value: string): void;
  remove(key: string): void;
}

const pageStorage: TtsStorage = { read: readItem, write: writeItem, remove: removeItem };

/** Tells the user that a reading failed, with its cause on the second line. */
export type TtsFailureReport = (title: string, description: string) => void;

const noticeFailure: TtsFailureReport = (title, description) => void toast.error(title, description);

function storedRate(raw: string | null): number {
  if (raw === null || raw.trim() === '') return 1;
  const rate = Number(raw);
  return Number.isFinite(rate) && rate > 0 ? rate : 1;
}

export function createTtsStore(
  speech: SpeechLayer = speechLayer,
  storage: TtsStorage = pageStorage,
  reportFailure: TtsFailureReport = noticeFailure,
): StoreApi<TtsState> {
  // Bumped on every start and stop: the end of a reading that was replaced must not clear the new one.
  let started = 0;
  return createStore<TtsState>((set, get) => ({
    speakingId: null,
    paused: false,
    rate: storedRate(storage.read(TTS_RATE_KEY)),
    voiceId: storage.read(TTS_VOICE_KEY),
    supported: speech.supported,
    canPause: speech.canPause,

    isSpeaking: (messageId) => get().speakingId === messageId,

    setRate(rate) {
      set({ rate });
      storage.write(TTS_RATE_KEY, String(rate));
    },

    setVoice(voiceId) {
      set({ voiceId });
      if (voiceId === null) storage.remove(TTS_VOICE_KEY);
      else storage.write(TTS_VOICE_KEY, voiceId);
    },

    toggle(messageId, text, language) {
      const { speakingId, paused, canPause } = get();
      if (speakingId !== messageId) return get().start(messageId, text, language);
      if (!canPause) return get().stop();
      if (paused) get().resume();
      else get().pause();
    },

    start(messageId, text, language) {
      if (!speech.supported) return;
      const speakable = stripMarkdownForSpeech(text);
      if (speakable === '') return;
      const mine = ++started;
      speech.stop();
      set({ speakingId: messageId, paused: false });
      const finish = () => {
        if (mine === started) set({ speakingId: null, paused: false });
      };
      // A reading that a newer one or a stop replaced reports nothing.
      const fail = (error: unknown) => {
        if (mine !== started) return;
        finish();
        const failure = speechFailure(error);
        if (failure) reportFailure(t('chat.read_aloud_failed'), speechFailureText(failure));
      };
      speech.speak(
        speakable,
        { language: language ?? guessSpeechLang(speakable), rate: get().rate, voice: get().voiceId },
        { onDone: finish, onError: fail },
      );
    },

    pause() {
      if (!speech.canPause || get().speakingId === null) return;
      speech.pause();
      set({ paused: true });
    },

    resume() {
      if (!speech.canPause || get().speakingId === null) return;
      speech.resume();
      set({ paused: false });
    },

    stop() {
      started += 1;
      speech.stop();
      set({ speakingId: null, paused: false });
    },
  }));
}

export const Tts = createTtsStore();

export function useTts<T>(selector: (state: TtsState) => T): T {
  return useStore(Tts, selector);
}
