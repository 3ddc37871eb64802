/**
 * Reads a byte stream as UTF-8 text, line by line, as the bytes arrive. A character or a line split
 * across chunks is decoded whole. A last line without a line feed is never handed over: a stream cut
 * in the middle of a line must not yield half a record.
 */
export async function readUtf8Lines(
  body: ReadableStream<Uint8Array>,
  /** Return false to stop reading; the rest of the stream is cancelled. */
  onLine: (line: string) => boolean | void,
  signal?: AbortSignal,
): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder('utf-8');
  // Cancelling the reader settles a read that waits for bytes; the caller's abort stops it at once.
  const onAbort = () => void reader.cancel().catch(() => undefined);
  if (signal?.aborted) onAbort();
  signal?.addEventListener('abort', onAbort);
  let buffer = '';
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done || signal?.aborted) return;
      buffer += decoder.decode(value, { stream: true });
      let end = buffer.indexOf('\n');
      while (end >= 0) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 1);
        if (onLine(line) === false) {
          await reader.cancel().catch(() => undefined);
          return;
        }
        end = buffer.indexOf('\n');
      }
    }
  } finally {
    signal?.removeEventListener('abort', onAbort);
    reader.releaseLock();
  }
}
