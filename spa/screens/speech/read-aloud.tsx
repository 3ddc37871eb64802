import { useTranslation } from 'react-i18next';
import { Tts, useTts } from '@/model/speech/tts';
import { SpeakerIcon } from '@/ui/icons/local-ai';
import type { ReactNode } from 'react';

/** One entry of a message's actions menu. */
export interface MessageMenuAction {
  key: string;
  label: string;
  icon: ReactNode;
  onSelect: () => void;
}

/**
 * The "Read aloud" entry for a message's actions menu, or null where it has nothing to offer (no
 * speech here, or no text). Choosing it closes the menu and starts, pauses, resumes or stops the
 * reading; the language is guessed from the text.
 */
export function useReadAloudAction(
  message: { id: string; text: string },
  closeMenu: () => void,
): MessageMenuAction | null {
  const { t } = useTranslation();
  const supported = useTts((s) => s.supported);
  if (!supported || message.text.trim() === '') return null;
  return {
    key: 'read_aloud',
    label: t('chat.action_read_aloud'),
    icon: <SpeakerIcon size={18} />,
    onSelect: () => {
      closeMenu();
      Tts.getState().toggle(message.id, message.text);
    },
  };
}
