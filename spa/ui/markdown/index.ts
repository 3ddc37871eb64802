export { MessageCitations } from './Citations';
export { MessageText, preloadMessageText, type MessageTextProps } from './MessageText';
export { safeUrl } from './safe-url';
