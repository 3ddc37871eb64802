/**
 * A mention is "@" at the start of the text or after a space, tab or line break, followed by
 * letters, digits or "_"; an "@" inside a word (an e-mail address) is no mention. Group 1 is what
 * precedes the "@", group 2 the name. Shared by the sending rules and the message renderer.
 */
export const MENTION_PATTERN = /(^|[ \t\r\n])@([\p{L}\p{N}_]+)/gu;
