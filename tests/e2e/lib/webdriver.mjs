// A minimal client of the W3C WebDriver HTTP API as WebKitWebDriver serves it.

export const REQUEST_TIMEOUT_MS = 30_000;

export class WebDriverError extends Error {
  constructor(error, message) {
    super(`${error}: ${message}`);
    this.error = error;
  }
}

export class WebDriverClient {
  constructor(baseUrl) {
    this.baseUrl = baseUrl;
  }

  async request(method, path, body, timeoutMs = REQUEST_TIMEOUT_MS) {
    const response = await fetch(`${this.baseUrl}${path}`, {
      method,
      headers: body === undefined ? undefined : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const answer = await response.json();
    const value = answer?.value;
    // Errors come with an HTTP error status; a successful value may well hold an "error" field.
    if (!response.ok) {
      throw new WebDriverError(value?.error ?? response.status, value?.message ?? JSON.stringify(answer));
    }
    return value;
  }
}

export class Session {
  constructor(client, id) {
    this.client = client;
    this.id = id;
  }

  #path(suffix) {
    return `/session/${this.id}${suffix}`;
  }

  /** Runs `script` as a function body in the current page; answers its return value. */
  execute(script, args = []) {
    return this.client.request('POST', this.#path('/execute/sync'), { script, args });
  }

  /** Like execute, with a callback appended to `arguments` that the script calls with its answer. */
  executeAsync(script, args = []) {
    return this.client.request('POST', this.#path('/execute/async'), { script, args });
  }

  navigate(url) {
    return this.client.request('POST', this.#path('/url'), { url });
  }

  currentUrl() {
    return this.client.request('GET', this.#path('/url'));
  }

  delete(timeoutMs) {
    return this.client.request('DELETE', this.#path(''), undefined, timeoutMs);
  }
}
