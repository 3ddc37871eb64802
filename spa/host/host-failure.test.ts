import { afterEach, describe, expect, it } from 'vitest';
import { changeAppLanguage } from '@/lib/i18n';
import { classifyHostFailure, downloadFailureReason, isUnreachable } from './host-failure';

describe('the reason of a failed download, from the host failure text', () => {
  afterEach(async () => {
    await changeAppLanguage('en');
  });

  it.each([
    ['curl: unknown host', 'request failed: Could not resolve host: huggingface.invalid', 'The server could not be found. Check your internet connection.'],
    ['WinHTTP: unknown host', 'request failed: The server name or address could not be resolved', 'The server could not be found. Check your internet connection.'],
    ['curl: connection refused', 'request failed: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn\'t connect to server', 'Could not connect to the server. Check your internet connection.'],
    ['WinHTTP: no connection', 'request failed: A connection with the server could not be established', 'Could not connect to the server. Check your internet connection.'],
    ['silent server before the head', 'request failed: no answer from the server within 30 s', 'The server did not answer in time.'],
    ['silent server in the body', 'stream error: no data from the server for 60 s', 'The server did not answer in time.'],
    ['curl: connect time-out', 'request failed: Failed to connect to host port 443 after 30001 ms: Timeout was reached', 'The server did not answer in time.'],
    ['curl: certificate', 'request failed: SSL certificate problem: unable to get local issuer certificate', 'A secure connection to the server could not be established.'],
    ['curl: connection reset', 'stream error: Recv failure: Connection reset by peer', 'The connection to the server was interrupted.'],
    ['Linux: disk full', 'write error: No space left on device', 'The disk is full.'],
    ['Windows: disk full', 'write error: There is not enough space on the disk.', 'The disk is full.'],
    ['digest mismatch', 'integrity check failed: expected sha256 ab12, got cd34', 'The downloaded file was damaged and has been deleted.'],
    ['missing file', 'server returned HTTP 404', 'The file was not found on the server (HTTP 404).'],
    ['refused', 'server returned HTTP 403', 'The server refused access (HTTP 403).'],
    ['server fault', 'server returned HTTP 503', 'The server had a problem (HTTP 503). Try again later.'],
    ['range not satisfiable', 'server returned HTTP 416', 'The server answered with an error (HTTP 416).'],
    ['unknown, kept as given', 'finalize (rename) failed: Permission denied', 'finalize (rename) failed: Permission denied'],
    ['unknown markup, kept as text', '  <b>odd</b> failure ', '<b>odd</b> failure'],
  ])('%s', (_case, hostText, shown) => {
    expect(downloadFailureReason(hostText)).toBe(shown);
  });

  it('is in the interface language for a known case', async () => {
    await changeAppLanguage('fr');
    expect(downloadFailureReason('write error: No space left on device')).toBe('Le disque est plein.');
    expect(downloadFailureReason('server returned HTTP 404')).toBe('Fichier introuvable sur le serveur (HTTP 404).');
  });

  it('tells failures that never reached the server from the others', () => {
    expect(isUnreachable(classifyHostFailure('Could not resolve host: updates.quorble.invalid'))).toBe(true);
    expect(isUnreachable(classifyHostFailure('server returned HTTP 500'))).toBe(false);
    expect(isUnreachable(classifyHostFailure('signature does not match the package'))).toBe(false);
  });
});
