// Checks a chat completion request and turns its messages into a plain
// prompt: the models this serves may have no chat template of their own.

export class RequestError extends Error {}

const speakers = { user: 'User', assistant: 'Assistant' };
const systemRoles = new Set(['system', 'developer']);
// Keeps the model from writing the user's next turn itself.
export const turnBreak = '\nUser:';

function messageText(message, index) {
  const { content } = message;
  if (typeof content === 'string') return content;
  if (Array.isArray(content)) {
    return content
      .map((part) => {
        if (part?.type !== 'text' || typeof part.text !== 'string') {
          throw new RequestError(`messages[${index}].content: only text parts are supported`);
        }
        return part.text;
      })
      .join('');
  }
  throw new RequestError(`messages[${index}].content must be a string or an array of text parts`);
}

export function buildPrompt(messages) {
  const system = [];
  const turns = [];
  messages.forEach((message, index) => {
    const text = messageText(message, index).trim();
    if (systemRoles.has(message.role)) system.push(text);
    else turns.push(`${speakers[message.role]}: ${text}`);
  });
  const head = system.length ? `${system.join('\n')}\n\n` : '';
  return `${head}${turns.join('\n')}${turns.length ? '\n' : ''}Assistant:`;
}

function optionalNumber(body, name, check, rule) {
  const value = body[name];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'number' || !Number.isFinite(value) || !check(value)) {
    throw new RequestError(`${name} must be ${rule}`);
  }
  return value;
}

function stopStrings(stop) {
  if (stop === undefined || stop === null) return [];
  const list = typeof stop === 'string' ? [stop] : stop;
  if (!Array.isArray(list) || !list.every((s) => typeof s === 'string' && s.length > 0)) {
    throw new RequestError('stop must be a non-empty string or an array of them');
  }
  return list;
}

export function parseChatRequest(body) {
  if (body === null || typeof body !== 'object' || Array.isArray(body)) {
    throw new RequestError('the request body must be a JSON object');
  }
  const { messages } = body;
  if (!Array.isArray(messages) || messages.length === 0) {
    throw new RequestError('messages must be a non-empty array');
  }
  messages.forEach((message, index) => {
    const role = message?.role;
    if (!(role in speakers) && !systemRoles.has(role)) {
      throw new RequestError(`messages[${index}].role must be one of system, developer, user, assistant`);
    }
  });
  if (body.stream !== undefined && body.stream !== null && typeof body.stream !== 'boolean') {
    throw new RequestError('stream must be a boolean');
  }
  return {
    prompt: buildPrompt(messages),
    model: typeof body.model === 'string' ? body.model : undefined,
    stream: body.stream === true,
    // llama.cpp's own default.
    temperature: optionalNumber(body, 'temperature', (v) => v >= 0, 'a number of at least 0') ?? 0.8,
    // -1 is llama.cpp's "until the model stops or the context is full".
    maxTokens: optionalNumber(body, 'max_tokens', (v) => Number.isInteger(v) && (v >= 1 || v === -1), 'a positive integer or -1'),
    stop: stopStrings(body.stop),
  };
}
