import { useState } from 'react';
import { useNavigate } from 'react-router-dom';
import type { AssistantRecord } from '../../api/chat-records';
import { StartChat } from '../../model/chat-list/start-chat';
import { chatPath } from '../../router/route-files';

/** "Chat" on an assistant or a group: a new chat with them, opened at once. */
export function useStartChatWith() {
  const navigate = useNavigate();
  const [starting, setStarting] = useState(false);
  const start = async (assistants: readonly AssistantRecord[]) => {
    if (starting) return;
    setStarting(true);
    const id = await StartChat.withAssistants(assistants);
    setStarting(false);
    if (id !== null) navigate(chatPath(id));
  };
  return { start, starting };
}
