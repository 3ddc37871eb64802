import { isAxiosError, isCancel } from 'axios';
import { t } from '@/lib/i18n';
import { toast } from '@/lib/toast';

/** The title and description of the notice shown for a failed request. */
export interface ErrorNotice {
  title: string;
  description: string;
}

// Statuses with their own notice; the service's `message` may replace the description of these only.
const STATUS_NOTICES = {
  400: ['errors.bad_request', 'errors.check_input_data'],
  403: ['errors.forbidden', 'errors.no_permission'],
  404: ['errors.not_found', 'errors.resource_not_found'],
  500: ['errors.server_error', 'errors.internal_server_error'],
  502: ['errors.bad_gateway', 'errors.invalid_response'],
  503: ['errors.service_unavailable', 'errors.server_unavailable'],
  504: ['errors.gateway_timeout', 'errors.server_timeout'],
} as const;

export function noticeForStatus(status: number, body: unknown): ErrorNotice {
  const keys = STATUS_NOTICES[status as keyof typeof STATUS_NOTICES];
  if (!keys) return { title: t('errors.something_went_wrong'), description: t('errors.request_failed') };
  const message = typeof body === 'object' && body !== null ? (body as { message?: unknown }).message : undefined;
  return {
    title: t(keys[0]),
    description: typeof message === 'string' && message !== '' ? message : t(keys[1]),
  };
}

export const NETWORK_NOTICE_INTERVAL_MS = 8000;

export interface ErrorHandlerDeps {
  showError: (title: string, description: string) => void;
  isDeviceOffline: () => boolean;
  now: () => number;
  log: (message: string, detail?: unknown) => void;
}

export function isDeviceOffline(): boolean {
  return typeof navigator !== 'undefined' && navigator.onLine === false;
}

/**
 * The request notice policy: which notice, if any, a failed request shows. Failures without an
 * answer only show one while the device is offline, and then at most once per interval, so a burst of
 * failing requests does not bury the screen.
 */
export function createErrorHandler(deps: ErrorHandlerDeps): (error: unknown) => void {
  let lastNetworkNoticeAt = Number.NEGATIVE_INFINITY;
  return (error) => {
    if (isCancel(error) || (isAxiosError(error) && error.code === 'ERR_CANCELED')) return;
    const response = isAxiosError(error) ? error.response : undefined;
    if (response) {
      deps.log(`request failed with status ${response.status}`, response.data);
      const notice = noticeForStatus(response.status, response.data);
      deps.showError(notice.title, notice.description);
      return;
    }
    if (isAxiosError(error) && error.request !== undefined) {
      const now = deps.now();
      if (deps.isDeviceOffline() && now - lastNetworkNoticeAt > NETWORK_NOTICE_INTERVAL_MS) {
        lastNetworkNoticeAt = now;
        deps.showError(t('errors.network_error'), t('errors.check_internet_connection'));
      } else {
        deps.log(`request got no answer: ${error.message}`);
      }
      return;
    }
    deps.showError(t('errors.request_error'), t('errors.try_again_later'));
  };
}

export const errorHandler = createErrorHandler({
  showError: (title, description) => void toast.error(title, description),
  isDeviceOffline,
  now: () => Date.now(),
  log: (message, detail) => console.warn(`[api] ${message}`, ...(detail === undefined ? [] : [detail])),
});
