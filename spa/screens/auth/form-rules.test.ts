import { describe, expect, it } from 'vitest';
import { canSubmitLogin, changePasswordProblem, cleanTotpCode, isUnverifiedEmailError, signedInTarget } from './form-rules';

describe('signedInTarget', () => {
  it.each([
    [null, '/'],
    ['', '/'],
    ['/call/join/abc', '/call/join/abc'],
    ['/folder/1?tab=wiki', '/folder/1?tab=wiki'],
    ['chat', '/'],
    ['https://evil.example/', '/'],
    ['//evil.example/', '/'],
    ['/\\evil.example/', '/'],
  ])('%s → %s', (redirect, target) => {
    expect(signedInTarget(redirect)).toBe(target);
  });
});

describe('login form', () => {
  const form = { busy: false, email: ' ada@quorble.test ', password: 'pw', codeMode: false, code: '' };
  it.each([
    ['filled', form, true],
    ['blank e-mail', { ...form, email: '   ' }, false],
    ['no password', { ...form, password: '' }, false],
    ['while signing in', { ...form, busy: true }, false],
    ['code mode, 5 digits', { ...form, codeMode: true, code: '12345' }, false],
    ['code mode, 6 digits', { ...form, codeMode: true, code: '123456' }, true],
  ])('%s → %s', (_, input, enabled) => {
    expect(canSubmitLogin(input)).toBe(enabled);
  });

  it('keeps digits only, at most six', () => {
    expect(cleanTotpCode('12a3 45-678')).toBe('123456');
  });

  it.each([
    ['Account is not fully set up', true],
    ['ACCOUNT IS NOT FULLY SET UP', true],
    ['Email not verified', true],
    ['Please verify your e-mail', false],
    ['Invalid user credentials', false],
  ])('"%s" asks for verification: %s', (error, prompt) => {
    expect(isUnverifiedEmailError(error)).toBe(prompt);
  });
});

describe('changePasswordProblem', () => {
  it.each([
    ['', 'new-password', 'new-password', 'fill_all'],
    ['old', 'short', 'short', 'too_short'],
    ['old', 'new-password', 'new-passw0rd', 'mismatch'],
    ['old', 'new-password', 'new-password', null],
  ])('%s / %s / %s → %s', (current, next, confirmation, problem) => {
    expect(changePasswordProblem(current, next, confirmation)).toBe(problem);
  });
});
