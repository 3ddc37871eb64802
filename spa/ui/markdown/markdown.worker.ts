/// <reference lib="webworker" />
/**
 * Formats long or troublesome message texts away from the page, so that a text the parser chews on
 * for seconds never stops the page from scrolling or taking input; the page gives up on it after its
 * budget and stops this worker.
 */
import type { FormatReply, FormatRequest } from './format-queue';
import { treeForPage } from './parse';

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = (event: MessageEvent<FormatRequest>) => {
  const { id, text, footnoteLabel } = event.data;
  let reply: FormatReply;
  try {
    reply = { id, tree: treeForPage(text, footnoteLabel) };
  } catch {
    reply = { id, tree: null };
  }
  scope.postMessage(reply);
};
