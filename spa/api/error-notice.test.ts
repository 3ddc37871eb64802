import { AxiosError, CanceledError, type InternalAxiosRequestConfig } from 'axios';
import { describe, expect, it, vi } from 'vitest';
import { createErrorHandler, noticeForStatus } from './error-notice';

const config = { headers: {} } as InternalAxiosRequestConfig;

function answered(status: number, data: unknown) {
  return new AxiosError('failed', 'ERR_BAD_RESPONSE', config, {}, {
    status,
    data,
    statusText: '',
    headers: {},
    config,
  });
}
const unanswered = () => new AxiosError('Network Error', AxiosError.ERR_NETWORK, config, {});

function setup(offline = false) {
  let now = 0;
  const showError = vi.fn();
  const handle = createErrorHandler({ showError, isDeviceOffline: () => offline, now: () => now, log: () => undefined });
  return { handle, showError, advance: (ms: number) => (now += ms) };
}

describe('notice for a status', () => {
  it.each([
    [400, 'Bad Request', 'Please check your input data'],
    [403, 'Forbidden', "You don't have permission to perform this action"],
    [404, 'Not Found', 'The requested resource was not found'],
    [500, 'Server Error', 'An internal server error occurred'],
    [502, 'Bad Gateway', 'Server received an invalid response'],
    [503, 'Service Unavailable', 'The server is temporarily unable to handle your request'],
    [504, 'Gateway Timeout', 'The server did not respond in time'],
    [409, 'Something went wrong', 'An error occurred while processing your request'],
    [422, 'Something went wrong', 'An error occurred while processing your request'],
  ])('%i without a message: %s / %s', (status, title, description) => {
    expect(noticeForStatus(status, {})).toEqual({ title, description });
    expect(noticeForStatus(status, { message: '' })).toEqual({ title, description });
  });

  it("uses the body's message for a listed status only", () => {
    expect(noticeForStatus(404, { message: 'Chat not found' })).toEqual({ title: 'Not Found', description: 'Chat not found' });
    expect(noticeForStatus(409, { message: 'Already a member' })).toEqual({
      title: 'Something went wrong',
      description: 'An error occurred while processing your request',
    });
    expect(noticeForStatus(400, 'plain text body').description).toBe('Please check your input data');
  });
});

describe('request notice policy', () => {
  it('shows the notice of an answered failure', () => {
    const { handle, showError } = setup();
    handle(answered(404, { message: 'Chat not found' }));
    expect(showError).toHaveBeenCalledWith('Not Found', 'Chat not found');
  });

  it('says nothing for a cancelled request', () => {
    const { handle, showError } = setup(true);
    handle(new CanceledError(undefined, undefined, config));
    handle(new AxiosError('canceled', 'ERR_CANCELED', config, {}));
    expect(showError).not.toHaveBeenCalled();
  });

  it('offline: two failures 3 s apart show one "Network Error"; a later one after 8 s shows again', () => {
    const { handle, showError, advance } = setup(true);
    handle(unanswered());
    advance(3000);
    handle(unanswered());
    expect(showError).toHaveBeenCalledTimes(1);
    expect(showError).toHaveBeenCalledWith('Network Error', 'Please check your internet connection');
    advance(5001);
    handle(unanswered());
    expect(showError).toHaveBeenCalledTimes(2);
  });

  it('online: failures without an answer show nothing', () => {
    const { handle, showError } = setup(false);
    handle(unanswered());
    handle(unanswered());
    expect(showError).not.toHaveBeenCalled();
  });

  it('a request that could not be built', () => {
    const { handle, showError } = setup();
    handle(new Error('Invalid URL'));
    expect(showError).toHaveBeenCalledWith('Request Error', 'Please try again later');
  });
});
