/**
 * Where the user writes to the open chat: text with "@" mentions, files, the message type and the
 * web-search switch; Send while nothing runs, Stop while answers are being written.
 */
import { useEffect, useId, useRef, useState, type ClipboardEvent, type DragEvent, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { setReloadSuppressed } from '@/lib/app-update-guard';
import { ChatModel, useChat, type ChatModelApi } from '@/model/chat/chat';
import { ChatSend, FileModel, runOfferedLocalAnswers, useLocalAnswersRunning, useLocalOffer } from '@/model/chat/chat-send';
import { ACCEPT_ATTRIBUTE, useFiles, type FileModelApi } from '@/model/chat/file-model';
import { isImageInvolved, type MentionCandidate } from '@/model/chat/mentions';
import type { SendEngine } from '@/model/chat/send';
import { useSession } from '@/model/session/session';
import { Button, CloseIcon, IconButton } from '@/ui';
import { AttachmentChips } from './AttachmentChips';
import { AttachIcon, GlobeIcon, SendIcon, StopIcon } from '@/ui/icons/composer';
import { MentionPickerList } from './MentionPicker';
import { useChatMentionPicker } from './useChatMentionPicker';
import './composer.css';

export interface ComposerProps {
  model?: ChatModelApi;
  send?: SendEngine;
  files?: FileModelApi;
}

const MAX_FIELD_HEIGHT = 200;

export function Composer({ model = ChatModel, send = ChatSend, files = FileModel }: ComposerProps) {
  const { t } = useTranslation();
  const listId = useId();
  const field = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const [text, setText] = useState('');
  const [cursor, setCursor] = useState(0);

  const chatId = useChat((s) => s.group_id, model);
  const sending = useChat((s) => s.sending, model);
  const streaming = useChat((s) => s.streamFrozen, model);
  const loading = useChat((s) => s.loading, model);
  const sendError = useChat((s) => s.sendError, model);
  const assistants = useChat((s) => s.filtered_assistants, model);
  const members = useChat((s) => s.chatMembers, model);
  const messageTypes = useChat((s) => s.message_types, model);
  const messageType = useChat((s) => s.messageType, model);
  const webSearch = useChat((s) => s.webSearch, model);
  const isMasterChat = useChat((s) => s.isMasterChat, model);
  const isDm = useChat((s) => s.isDm, model);
  const isSharedChat = useChat((s) => s.isSharedChat, model);
  const attached = useFiles(files, (s) => s.files);
  const ownUsername = useSession((s) => s.user?.username ?? null);
  const offer = useLocalOffer();
  const localRunning = useLocalAnswersRunning(model);

  // A new chat starts with an empty field.
  useEffect(() => {
    setText('');
    setCursor(0);
  }, [chatId]);

  // A page reload for an update would lose what is being written.
  useEffect(() => {
    setReloadSuppressed('composer-draft', text.trim() !== '');
    return () => setReloadSuppressed('composer-draft', false);
  }, [text]);

  // The field grows with its text up to a limit.
  useEffect(() => {
    const el = field.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(el.scrollHeight, MAX_FIELD_HEIGHT)}px`;
  }, [text]);

  const mentions = useChatMentionPicker({
    text,
    cursor,
    enabled: !isMasterChat && !isDm,
    assistants,
    members,
    messageType,
    imageInvolved: isImageInvolved(attached.map((f) => f.type), []),
    isSharedChat,
    ownUsername,
  });

  const uploading = attached.some((f) => f.state === 'in_queue' || f.loading);
  const hasContent = text.trim() !== '' || attached.some((f) => f.state === 'success');
  const busy = sending || streaming || loading || chatId === null;

  const submit = async () => {
    if (busy || !hasContent) return;
    const ok = await send.sendMessage(text);
    if (ok) {
      setText('');
      setCursor(0);
    }
  };

  const pick = (candidate: MentionCandidate) => {
    const next = mentions.picked(candidate);
    if (!next) return;
    setText(next.text);
    setCursor(next.cursor);
    requestAnimationFrame(() => field.current?.setSelectionRange(next.cursor, next.cursor));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (mentions.onKeyDown(event, pick)) {
      event.preventDefault();
      return;
    }
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void submit();
    }
  };

  const onPaste = (event: ClipboardEvent) => {
    const pasted = [...event.clipboardData.items].filter((i) => i.kind === 'file').map((i) => i.getAsFile()).filter((f): f is File => f !== null);
    const list = pasted.length > 0 ? pasted : [...event.clipboardData.files];
    if (list.length === 0) return;
    event.preventDefault();
    files.uploadWebFiles(list);
  };

  const onDrop = (event: DragEvent) => {
    if (event.dataTransfer.files.length === 0) return;
    event.preventDefault();
    files.uploadWebFiles([...event.dataTransfer.files]);
  };

  const typeLabel = (type: string) => t(`send.type_${type}` as 'send.type_text_to_text');

  return (
    <div className="composer" data-testid="composer" onDragOver={(e) => e.preventDefault()} onDrop={onDrop}>
      {offer && (
        <div className="composer__notice" data-testid="local-offer">
          <span>{t('send.local_pending', { count: offer.answers.length })}</span>
          <Button size="sm" variant="secondary" onClick={runOfferedLocalAnswers}>
            {t('send.local_run')}
          </Button>
        </div>
      )}
      {sendError && (
        <div className="composer__error" role="alert" data-testid="send-error">
          <span>{sendError}</span>
          <IconButton size="sm" label={t('send.dismiss_error')} icon={<CloseIcon size={14} />} onClick={() => send.dismissSendError()} />
        </div>
      )}
      <div className="composer__box">
        {mentions.open && mentions.query && (
          <MentionPickerList
            candidates={mentions.candidates}
            highlighted={mentions.highlighted}
            search={mentions.query.search}
            listId={listId}
            onHover={mentions.setHighlighted}
            onPick={pick}
          />
        )}
        {attached.length > 0 && <AttachmentChips files={attached} onRemove={(id) => files.removeFile(id)} />}
        <textarea
          ref={field}
          className="composer__field"
          rows={1}
          value={text}
          aria-label={t('send.composer_label')}
          placeholder={t('send.composer_placeholder')}
          data-testid="composer-field"
          role="combobox"
          aria-expanded={mentions.open}
          aria-controls={mentions.open ? listId : undefined}
          aria-activedescendant={mentions.open ? `${listId}-${mentions.highlighted}` : undefined}
          aria-autocomplete="list"
          onChange={(e) => {
            setText(e.target.value);
            setCursor(e.target.selectionStart);
            model.signalTyping();
          }}
          onSelect={(e) => setCursor(e.currentTarget.selectionStart)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        <div className="composer__bar">
          <IconButton
            label={t('send.attach')}
            icon={<AttachIcon />}
            disabled={!files.canPickMore()}
            onClick={() => picker.current?.click()}
            testId="composer-attach"
          />
          <input
            ref={picker}
            type="file"
            multiple
            hidden
            accept={ACCEPT_ATTRIBUTE}
            data-testid="composer-file-input"
            onChange={(e) => {
              files.uploadWebFiles([...(e.target.files ?? [])]);
              e.target.value = '';
            }}
          />
          {messageTypes.length > 1 && (
            <select
              className="composer__type"
              aria-label={t('send.message_type')}
              value={messageType}
              onChange={(e) => model.setMessageType(e.target.value as typeof messageType)}
              data-testid="composer-type"
            >
              {messageTypes.map((type) => (
                <option key={type} value={type}>
                  {typeLabel(type)}
                </option>
              ))}
            </select>
          )}
          <button
            type="button"
            className="composer__toggle"
            aria-pressed={webSearch}
            onClick={() => model.toggleWebSearch()}
            data-testid="composer-web-search"
          >
            <GlobeIcon size={16} />
            <span>{t('send.web_search')}</span>
          </button>
          <span className="composer__spacer" />
          {streaming || sending || localRunning ? (
            <IconButton label={t('send.stop')} icon={<StopIcon />} variant="outline" onClick={() => send.stopStream()} testId="composer-stop" />
          ) : (
            <IconButton
              label={t('send.send')}
              icon={<SendIcon />}
              variant="filled"
              disabled={busy || (!hasContent && !uploading)}
              onClick={() => void submit()}
              testId="composer-send"
            />
          )}
        </div>
      </div>
    </div>
  );
}
