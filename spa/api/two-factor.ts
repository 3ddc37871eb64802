/** Two-factor set-up of the signed-in user's account. */
import { apiClient } from './client';
import { AuthRequestError, bodyOf, failureOf, nonEmptyText } from './auth-errors';
import { unwrapData } from './envelope';

export const TWO_FACTOR_STATUS_TIMEOUT_MS = 10_000;

export async function getTwoFactorStatus(): Promise<{ enabled: boolean }> {
  const response = await apiClient.get('/api/v1/user/two-factor', {
    timeout: TWO_FACTOR_STATUS_TIMEOUT_MS,
    skipErrorToast: true,
  });
  return { enabled: bodyOf(unwrapData(response.data)).enabled === true };
}

export interface TwoFactorEnrolment {
  secret: string;
  /** SVG markup of the QR code that carries the secret. */
  qrSvg: string;
}

function explained(error: unknown): AuthRequestError {
  const { status, body } = failureOf(error);
  return new AuthRequestError(nonEmptyText(body.message) ?? '', status, body);
}

export async function enrollTwoFactor(): Promise<TwoFactorEnrolment> {
  let data: Record<string, unknown>;
  try {
    data = bodyOf(unwrapData((await apiClient.post('/api/v1/user/two-factor/enroll', undefined, { skipErrorToast: true })).data));
  } catch (error) {
    throw explained(error);
  }
  const secret = nonEmptyText(data.secret);
  if (!secret) throw new AuthRequestError('', null, data);
  return { secret, qrSvg: typeof data.qr_svg === 'string' ? data.qr_svg : '' };
}

export async function confirmTwoFactor(code: string): Promise<void> {
  try {
    await apiClient.post('/api/v1/user/two-factor/confirm', { code }, { skipErrorToast: true });
  } catch (error) {
    throw explained(error);
  }
}

export async function disableTwoFactor(code: string): Promise<void> {
  try {
    await apiClient.post('/api/v1/user/two-factor/disable', { code }, { skipErrorToast: true });
  } catch (error) {
    throw explained(error);
  }
}
