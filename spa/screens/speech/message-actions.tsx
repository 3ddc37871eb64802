/**
 * The actions every assistant answer offers, in the local chat and in service chats alike: copy
 * its text and read it aloud. (Regenerate belongs to each chat's own sending.)
 */
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { IconButton } from '../../ui';
import { CheckIcon, CopyIcon, SpeakerIcon } from '@/ui/icons/local-ai';
import { useReadAloudAction } from './read-aloud';

/** How long the copy button shows that it copied. */
const COPIED_MARK_MS = 1500;

export function CopyTextButton({ text, className, testId }: { text: string; className?: string; testId: string }) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), COPIED_MARK_MS);
    } catch {
      // Without clipboard access the answer stays on screen to select by hand.
    }
  };
  return (
    <IconButton
      size="sm"
      className={className}
      label={copied ? t('common.copied') : t('common.copy')}
      icon={copied ? <CheckIcon size={16} /> : <CopyIcon size={16} />}
      onClick={() => void copy()}
      testId={testId}
    />
  );
}

export function ReadAloudButton({ id, text, className, testId }: { id: string; text: string; className?: string; testId: string }) {
  const action = useReadAloudAction({ id, text }, () => undefined);
  if (!action) return null;
  return <IconButton size="sm" className={className} label={action.label} icon={<SpeakerIcon size={16} />} onClick={action.onSelect} testId={testId} />;
}
