/**
 * Why a reading aloud failed, from what the speech layer reported: a host failure text ("tts_speak"
 * rejected) or a browser's speech error event, whose `error` code names the cause.
 */
import { t } from '@/lib/i18n';

export type SpeechFailureKind = 'no_audio' | 'no_voice' | 'unavailable' | 'failed';

export interface SpeechFailure {
  kind: SpeechFailureKind;
  /** What the layer said, for the cases without words of their own. */
  detail: string;
}

const BROWSER_CODES: Readonly<Record<string, SpeechFailureKind>> = {
  'audio-busy': 'no_audio',
  'audio-hardware': 'no_audio',
  'language-unavailable': 'no_voice',
  'voice-unavailable': 'no_voice',
  'synthesis-unavailable': 'unavailable',
};

// The reading was stopped or replaced: not a failure.
const NOT_FAILURES = new Set(['canceled', 'interrupted']);

const HOST_PATTERNS: ReadonlyArray<readonly [SpeechFailureKind, RegExp]> = [
  ['no_voice', /no (?:winrt )?voice|voice does not exist|voice .*not (?:installed|found)/i],
  ['no_audio', /audio|sound device|\bpcm\b|no playback/i],
  ['unavailable', /no such file or directory|not found|cannot find|not available|cannot start/i],
];

function kindOfText(text: string): SpeechFailureKind {
  return HOST_PATTERNS.find(([, pattern]) => pattern.test(text))?.[0] ?? 'failed';
}

/** Null when the report only means that the reading was stopped. */
export function speechFailure(error: unknown): SpeechFailure | null {
  if (typeof error === 'string') return { kind: kindOfText(error), detail: error.trim() };
  if (error instanceof Error) return { kind: kindOfText(error.message), detail: error.message };
  const code = typeof error === 'object' && error !== null ? (error as { error?: unknown }).error : undefined;
  if (typeof code === 'string') {
    if (NOT_FAILURES.has(code)) return null;
    return { kind: BROWSER_CODES[code] ?? 'failed', detail: code };
  }
  return { kind: 'failed', detail: '' };
}

/** The notice's second line: the cause in words, or what the layer said. */
export function speechFailureText(failure: SpeechFailure): string {
  return failure.kind === 'failed' ? failure.detail : t(`chat.read_aloud_${failure.kind}`);
}
