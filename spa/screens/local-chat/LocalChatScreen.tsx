import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router-dom';
import { useStore } from 'zustand';
import { findLocalModel } from '@/model/local-ai/catalog';
import { createLocalChat, isRuntimeBusy, localChatView } from '@/model/local-ai/local-chat';
import { useLocalLlmRuntime } from '@/model/local-ai/local-llm-runtime';
import { useLocalModels } from '@/model/local-ai/local-models';
import { BackIcon, Button, ConfirmDialog, IconButton } from '@/ui';
import { BinIcon } from '@/ui/icons/local-ai';
import { LoadedModelAction, LoadedModelFacts, useLoadedModel } from '@/screens/local-models/loaded-model';
import { LocalChatComposer } from './LocalChatComposer';
import { LocalChatTurns } from './LocalChatTurns';
import './local-chat.css';

/** The route's screen: one conversation per catalog model, kept per model id. */
export function LocalChatScreen() {
  const { modelId = '' } = useParams();
  return <LocalChatForModel key={modelId} modelId={modelId} />;
}

function BackButton() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  // Opened from a link the screen goes back; opened directly there is no page to go back to.
  const onBack = () => {
    const index = (window.history.state as { idx?: number } | null)?.idx ?? 0;
    if (index > 0) navigate(-1);
    else navigate('/profile/local-models');
  };
  return (
    <IconButton label={t('common.back')} icon={<BackIcon />} onClick={onBack} />
  );
}

function LocalChatForModel({ modelId }: { modelId: string }) {
  const { t } = useTranslation();
  const model = findLocalModel(modelId);
  const [chat] = useState(() => createLocalChat(modelId));
  // Not the answer being written: the turns list follows that on its own, so a token draws only
  // the text it adds to, not this screen.
  const hasTurns = useStore(chat.store, (s) => s.turns.length > 0);
  const input = useStore(chat.store, (s) => s.input);
  const error = useStore(chat.store, (s) => s.error);
  const cutOff = useStore(chat.store, (s) => s.cutOff);
  const trimmed = useStore(chat.store, (s) => s.trimmed);
  const record = useLocalModels((s) => s.models[modelId]);
  const phase = useLocalLlmRuntime((s) => s.phase);
  const supported = useLocalLlmRuntime((s) => s.supported);
  const inMemory = useLoadedModel();
  // Only this chat's model: another one loading or loaded elsewhere is not this screen's to show.
  const mine = inMemory.kind !== 'none' && inMemory.modelId === modelId ? inMemory : null;
  const [confirmingClear, setConfirmingClear] = useState(false);
  const regenerate = useCallback(() => void chat.regenerate(), [chat]);

  useEffect(() => chat.open(), [chat]);

  const view = localChatView(model, record, supported);

  // Opening the chat loads its model, so the first answer need not wait for it.
  useEffect(() => {
    if (view === 'chat') void chat.preload();
  }, [chat, view]);

  const title = model ? model.name : t('local_chat.title');
  const notice =
    view === 'not-found'
      ? t('local_chat.not_found')
      : view === 'not-installed'
        ? t('local_chat.not_installed')
        : view === 'unsupported'
          ? t('local_chat.unsupported')
          : null;

  return (
    <section className="lc-screen" data-testid="local-chat-screen" data-view={view}>
      <header className="lc-header">
        <BackButton />
        <div className="lc-header__title">
          <h1>{title}</h1>
          {view === 'chat' && (
            <span className="lc-header__badges">
              <span className="lc-badge">{t('local_chat.badge')}</span>
              {mine?.kind === 'loaded' && (
                <span className="lc-header__facts">
                  <LoadedModelFacts state={mine} />
                </span>
              )}
            </span>
          )}
        </div>
        {view === 'chat' && mine?.kind === 'loaded' && <LoadedModelAction state={mine} />}
        {view === 'chat' && hasTurns && (
          <IconButton label={t('local_chat.clear')} icon={<BinIcon />} onClick={() => setConfirmingClear(true)} testId="local-chat-clear" />
        )}
      </header>
      {confirmingClear && (
        <ConfirmDialog
          title={t('local_chat.clear_title')}
          text={t('local_chat.clear_text', { name: title })}
          confirmLabel={t('local_chat.clear')}
          destructive
          onCancel={() => setConfirmingClear(false)}
          onConfirm={() => {
            setConfirmingClear(false);
            chat.clear();
          }}
          testId="local-chat-clear-dialog"
        />
      )}
      {notice !== null ? (
        <p className="lc-notice" data-testid="local-chat-notice">
          {notice}
        </p>
      ) : (
        <>
          <LocalChatTurns
            modelName={title}
            store={chat.store}
            loading={mine?.kind === 'loading'}
            loadingAction={mine && <LoadedModelAction state={mine} />}
            onRegenerate={isRuntimeBusy(phase) ? undefined : regenerate}
          />
          {trimmed && (
            <p className="lc-trimmed" role="status" data-testid="local-chat-trimmed">
              {t('local_chat.trimmed')}
            </p>
          )}
          {cutOff && (
            <div className="lc-cut-off" role="status" data-testid="local-chat-cut-off">
              <span>{t('local_chat.cut_off')}</span>
              <Button variant="secondary" size="sm" disabled={isRuntimeBusy(phase)} onClick={() => void chat.continueAnswer()} testId="local-chat-continue">
                {t('local_chat.continue')}
              </Button>
            </div>
          )}
          {error !== null && (
            <p className="lc-error" role="alert" data-testid="local-chat-error">
              {error}
            </p>
          )}
          <LocalChatComposer
            value={input}
            busy={isRuntimeBusy(phase)}
            generating={phase === 'generating'}
            onChange={chat.setInput}
            onSend={() => void chat.send()}
            onStop={chat.stop}
          />
        </>
      )}
    </section>
  );
}
