/**
 * The service client for the modules that the first screen imports (sign-in, profile, Google
 * sign-in): they load it with their first request instead of with the page, since the start and
 * the sign-in form make none. Other modules import `./client` directly.
 */
export function loadClient(): Promise<typeof import('./client')> {
  return import('./client');
}
