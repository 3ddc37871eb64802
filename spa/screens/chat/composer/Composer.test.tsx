// @vitest-environment happy-dom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { createStore } from 'zustand/vanilla';
import type { AssistantRecord } from '@/api/chat-records';
import { createChatCache } from '@/model/chat-list/chat-cache-db';
import { createChatModel, type ChatDeps } from '@/model/chat/chat';
import { createFileModel } from '@/model/chat/file-model';
import type { SendEngine } from '@/model/chat/send';
import { IDLE_SEND_FLAGS, type SendFlags } from '@/model/chat/send-flags';
import { renderScreen } from '@/test/render';
import { Composer } from './Composer';

const assistants: AssistantRecord[] = [
  { id: 'n', name: 'Nova', allowed_message_types: ['text_to_text'] },
  { id: 'e', name: 'Echo', allowed_message_types: ['text_to_text'] },
];

async function setup() {
  const chat = createChatModel({
    groups: { subscribeChatDeleted: vi.fn() },
    cache: createChatCache({ owner: () => 'ada', persistent: false }),
  } as unknown as ChatDeps);
  chat.store.setState({ group_id: 'c1', status: 'success', assistants, filtered_assistants: assistants, message_types: ['text_to_text'] });
  const flags = createStore<SendFlags>(() => ({ ...IDLE_SEND_FLAGS }));
  chat.attachSender({ flags, abort: vi.fn() });
  const send = { sendMessage: vi.fn(async () => true), stopStream: vi.fn(), dismissSendError: vi.fn() } as unknown as SendEngine;
  const files = createFileModel({ upload: vi.fn(), notify: vi.fn(), texts: () => ({ notSupported: (n) => n, uploadFailed: (n) => n }) });
  const view = await renderScreen(<Composer model={chat} send={send} files={files} />);
  const field = view.byTestId<HTMLTextAreaElement>('composer-field');
  field.focus();
  return { chat, send, view, field, flags };
}

const handles = (view: Awaited<ReturnType<typeof setup>>['view']) => view.qa('[data-testid="mention-picker"] [role="option"]').map((o) => o.dataset.handle);

describe('the composer', () => {
  it('"@" lists the assistants; arrows and Enter pick one into the text, then Enter sends', async () => {
    const { view, field, send } = await setup();
    await view.type(field, '@');
    expect(handles(view)).toEqual(['nova', 'echo']);
    await view.press('ArrowDown');
    await view.press('Enter');
    expect(field.value).toBe('@echo ');
    expect(view.q('[data-testid="mention-picker"]')).toBeNull();
    await view.type(field, '@echo hello');
    await view.press('Enter');
    expect(send.sendMessage).toHaveBeenCalledWith('@echo hello');
    expect(field.value).toBe('');
  });

  it('Tab picks the first match of the search; Escape hides the list until the search changes', async () => {
    const { view, field } = await setup();
    await view.type(field, 'hi @N');
    expect(handles(view)).toEqual(['nova']);
    await view.press('Escape');
    expect(view.q('[data-testid="mention-picker"]')).toBeNull();
    await view.type(field, 'hi @');
    expect(handles(view)).toEqual(['nova', 'echo']);
    await view.press('Tab');
    expect(field.value).toBe('hi @nova ');
  });

  it('Shift+Enter keeps writing; Stop replaces Send while answers are being written', async () => {
    const { view, field, send, flags } = await setup();
    await view.type(field, 'line');
    await view.press('Enter', { shiftKey: true });
    expect(send.sendMessage).not.toHaveBeenCalled();
    await act(async () => flags.setState({ streamFrozen: true }));
    expect(view.q('[data-testid="composer-send"]')).toBeNull();
    await view.click(view.byTestId('composer-stop'));
    expect(send.stopStream).toHaveBeenCalled();
  });
});
