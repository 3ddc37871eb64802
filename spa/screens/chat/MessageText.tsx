/**
 * A message's text, shown as plain text (line breaks kept) until the Markdown renderer takes over:
 * the same props as the renderer's component, so the swap is this one file.
 */
export function MessageText({ text }: { text: string; streaming?: boolean }) {
  return (
    <div className="message-text message-text--plain" data-testid="message-text">
      {text}
    </div>
  );
}
