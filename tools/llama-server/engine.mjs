// llama.cpp inference through node-llama-cpp's prebuilt CPU binaries. It
// must never build or download anything, and runs on one thread: on the
// small machines this is used on, more threads make it much slower.
import { RequestError, turnBreak } from './chat.mjs';

process.env.NODE_LLAMA_CPP_SKIP_DOWNLOAD = 'true';
process.env.NODE_LLAMA_CPP_GPU = 'false';

async function importLlama() {
  try {
    return await import('node-llama-cpp');
  } catch (error) {
    if (error.code !== 'ERR_MODULE_NOT_FOUND') throw error;
    throw new Error('node-llama-cpp is not installed: run `npm ci` in tools/llama-server (scripts/setup.sh does)');
  }
}

export async function loadEngine({ modelPath, ctxSize, log }) {
  const { getLlama, LlamaCompletion, LlamaLogLevel } = await importLlama();
  const llama = await getLlama({
    build: 'never',
    gpu: false,
    skipDownload: true,
    usePrebuiltBinaries: true,
    maxThreads: 1,
    progressLogs: false,
    logLevel: LlamaLogLevel.warn,
    logger: (level, message) => log(`llama.cpp ${level}: ${message.trimEnd()}`),
  });
  let model;
  let context;
  try {
    model = await llama.loadModel({ modelPath, gpuLayers: 0 });
    context = await model.createContext({
      contextSize: ctxSize > 0 ? ctxSize : model.trainContextSize,
      sequences: 1,
      threads: 1,
    });
  } catch (error) {
    await llama.dispose();
    throw error;
  }
  const completion = new LlamaCompletion({ contextSequence: context.getSequence() });

  // One sequence serves every request, so requests take turns.
  let queue = Promise.resolve();

  async function generate(request, onText, signal) {
    const promptTokens = model.tokenize(request.prompt).length;
    // One more for the beginning-of-text token the completion puts in front.
    const room = context.contextSize - promptTokens - 1;
    if (room < 1) {
      throw new RequestError(
        `the prompt has ${promptTokens} tokens, more than the context of ${context.contextSize} allows`);
    }
    const maxTokens = request.maxTokens > 0 ? Math.min(request.maxTokens, room) : room;
    let completionTokens = 0;
    const result = await completion.generateCompletionWithMeta(request.prompt, {
      maxTokens,
      temperature: request.temperature,
      customStopTriggers: [turnBreak, ...request.stop],
      disableContextShift: true,
      signal,
      stopOnAbortSignal: true,
      onToken: (tokens) => { completionTokens += tokens.length; },
      onTextChunk: onText,
    });
    const finishReason = result.metadata.stopReason === 'maxTokens' ? 'length' : 'stop';
    return { finishReason, promptTokens, completionTokens, aborted: result.metadata.stopReason === 'abort' };
  }

  return {
    contextSize: context.contextSize,
    // As the real server's /tokenize: the text's own tokens, no special ones added.
    tokenize: (text) => [...model.tokenize(text)],
    generate(request, onText, signal) {
      const turn = queue.then(() => (signal.aborted ? { aborted: true } : generate(request, onText, signal)));
      queue = turn.catch(() => {});
      return turn;
    },
    // Lets a generation that was just aborted unwind before its model goes away.
    dispose: async () => {
      await queue;
      await llama.dispose();
    },
  };
}
