import { AxiosError, AxiosHeaders, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios';

/** What a fake route answers: a response, or one of the failures that produce no response. */
export type FakeReply = { status: number; data?: unknown } | 'network-error' | 'timeout';

export interface FakeRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
  data: unknown;
  config: InternalAxiosRequestConfig;
}

/**
 * An axios adapter that answers from a handler instead of the network and records every request.
 * Status handling follows axios: a status outside `validateStatus` rejects with an AxiosError.
 */
export function fakeAdapter(handler: (request: FakeRequest) => FakeReply | Promise<FakeReply>) {
  const requests: FakeRequest[] = [];
  const adapter: AxiosAdapter = async (config) => {
    const request: FakeRequest = {
      method: (config.method ?? 'get').toUpperCase(),
      url: `${config.baseURL ?? ''}|${config.url ?? ''}`,
      headers: Object.fromEntries(
        Object.entries(AxiosHeaders.from(config.headers).toJSON()).map(([k, v]) => [k, String(v)]),
      ),
      data: typeof config.data === 'string' ? safeJson(config.data) : config.data,
      config,
    };
    requests.push(request);
    const reply = await handler(request);
    const fakeXhr = {};
    if (reply === 'network-error') throw new AxiosError('Network Error', AxiosError.ERR_NETWORK, config, fakeXhr);
    if (reply === 'timeout') throw new AxiosError('timeout of 1ms exceeded', AxiosError.ECONNABORTED, config, fakeXhr);
    const response = {
      data: reply.data,
      status: reply.status,
      statusText: String(reply.status),
      headers: {},
      config,
      request: fakeXhr,
    };
    if (config.validateStatus && !config.validateStatus(reply.status)) {
      const code = reply.status >= 500 ? AxiosError.ERR_BAD_RESPONSE : AxiosError.ERR_BAD_REQUEST;
      throw new AxiosError(`Request failed with status code ${reply.status}`, code, config, fakeXhr, response);
    }
    return response;
  };
  return { adapter, requests };
}

function safeJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}
