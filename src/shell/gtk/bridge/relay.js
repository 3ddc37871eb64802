// The relay between the page and the host. It runs in the isolated "quorble-bridge" script world of
// the app's top frame only, so window.webkit (the host's message handler) is visible here and to no
// page script. Both worlds share the DOM: requests and answers cross as DOM events whose detail is a
// JSON string, the one kind of value that reads the same in either world.
(() => {
  'use strict';

  const handler = window.webkit.messageHandlers.quorble;
  const dispatch = (type, detail) => document.dispatchEvent(new CustomEvent(type, { detail }));
  const answer = (id, outcome) => dispatch('quorble:response', JSON.stringify({ id, ...outcome }));

  document.addEventListener('quorble:request', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    let id;
    try {
      id = JSON.parse(text).id;
    } catch {
      return;
    }
    if (typeof id !== 'number') return;
    handler.postMessage(text).then(
      (reply) => {
        try {
          const outcome = JSON.parse(reply);
          answer(id, outcome.ok ? { ok: true, value: outcome.value } : { ok: false, error: String(outcome.error) });
        } catch {
          answer(id, { ok: false, error: 'malformed answer from the host' });
        }
      },
      (error) => answer(id, { ok: false, error: String(error && error.message !== undefined ? error.message : error) }),
    );
  });

  // The host calls this through evaluate_javascript in this world.
  Object.defineProperty(globalThis, 'quorbleRelay', {
    value: Object.freeze({ deliver: (text) => dispatch('quorble:event', text) }),
  });
})();
