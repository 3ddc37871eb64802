import { useTranslation } from 'react-i18next';
import { Tts, useTts } from '@/model/speech/tts';
import { IconButton } from '@/ui';
import { PauseIcon, PlayIcon, SoundWaveIcon, StopIcon } from '@/ui/icons/local-ai';
import './speech.css';

/** The pill under the message being read aloud: state, pause or resume where possible, and stop. */
export function ChatMessageSpeaking({ messageId }: { messageId: string }) {
  const { t } = useTranslation();
  const speaking = useTts((s) => s.speakingId === messageId);
  const paused = useTts((s) => s.paused);
  const canPause = useTts((s) => s.canPause);
  if (!speaking) return null;
  return (
    <div className={`speaking-pill${paused ? ' speaking-pill--paused' : ''}`} data-testid="chat-message-speaking" role="status">
      <span className="speaking-pill__wave">
        <SoundWaveIcon size={16} />
      </span>
      <span>{paused ? t('chat.speaking_paused') : t('chat.speaking')}</span>
      {canPause && (
        <IconButton
          size="sm"
          className="speaking-pill__button"
          label={paused ? t('chat.resume_reading') : t('chat.pause_reading')}
          icon={paused ? <PlayIcon size={14} /> : <PauseIcon size={14} />}
          onClick={() => (paused ? Tts.getState().resume() : Tts.getState().pause())}
          testId="chat-message-speaking-toggle"
        />
      )}
      <IconButton
        size="sm"
        className="speaking-pill__button"
        label={t('chat.stop_reading')}
        icon={<StopIcon size={14} />}
        onClick={() => Tts.getState().stop()}
        testId="chat-message-speaking-stop"
      />
    </div>
  );
}
