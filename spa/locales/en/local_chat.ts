// The local chat screen and the errors of local generation shown in it.
export default {
  title: 'Local chat',
  not_found: 'Model not found. Open Local Models and pick one to install.',
  not_installed: 'This model is not installed yet. Download it from the Local Models screen.',
  unsupported: 'Local AI runs in the mobile app only. Open this chat on iOS or Android.',
  clear: 'Clear conversation',
  badge: 'Local · Free',
  loading_model: 'Loading model…',
  empty_title: 'Chat with {{name}}',
  empty_text:
    'Replies are generated on this device, fully offline. The first message may take a few seconds to load the model.',
  placeholder: 'Ask anything…',
  send: 'Send',
  stop: 'Stop',
  errors: {
    generation_failed: 'Generation failed',
    load_failed: 'Failed to load model',
    busy: 'Another generation is already running.',
    web: 'Local LLM inference is not available on web. Use the native app.',
    no_desktop_runtime: 'The desktop runtime is not available: desktop local models require the desktop app.',
    not_installed: 'Model {{modelId}} is not installed on this device.',
    not_ready: 'Local model server did not become ready in 180s ({{last}}).',
    not_running: 'Local model server is not running.',
    completion_failed: 'Local completion failed (HTTP {{status}}).',
    completion_failed_with_text: 'Local completion failed (HTTP {{status}}): {{text}}.',
  },
};
