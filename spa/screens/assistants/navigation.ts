/** Addresses of the assistant screens, and the way back from an overlay. */
import { useCallback } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import type { Id } from '@/api/chat-records';
import { hasAppHistory } from '@/router/use-way-back';

export const ASSISTANTS_PATH = '/assistants';
export const GROUPS_PATH = '/assistant-groups';

function withQuery(path: string, query: Record<string, Id | null | undefined>): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) if (value !== null && value !== undefined && String(value) !== '') params.set(key, String(value));
  const text = params.toString();
  return text ? `${path}?${text}` : path;
}

/** The assistant form: new (optionally inside a group) or editing `id`. */
export const assistantFormPath = (query: { id?: Id; folderId?: Id | null } = {}) =>
  withQuery('/assistant/create', { id: query.id, folder_id: query.folderId });

/** The group form: new (optionally for an assistant to put into it) or editing `id`. */
export const groupFormPath = (query: { id?: Id; assistantId?: Id } = {}) =>
  withQuery('/assistant-folder/create', { id: query.id, assistant_id: query.assistantId });

export const groupPath = (id: Id) => `/assistant-folder/${encodeURIComponent(String(id))}`;

export const marketplacePath = (folderId?: Id | null) => withQuery('/assistant/marketplace', { folder_id: folderId });

export const chatPath = (id: Id) => withQuery('/chat', { id });

/**
 * Leaves an overlay screen: back where the user came from, or to `fallback` when the screen was
 * the first one opened (an address typed or reloaded), so there is always somewhere to go.
 */
export function useGoBack(fallback: string = ASSISTANTS_PATH): () => void {
  const navigate = useNavigate();
  const location = useLocation();
  return useCallback(() => {
    if (hasAppHistory(location)) navigate(-1);
    else navigate(fallback, { replace: true });
  }, [navigate, location, fallback]);
}
