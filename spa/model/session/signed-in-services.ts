/**
 * The background services of a signed-in user (notification list, sounds, desktop badge, global
 * event stream, presence, notification clicks). Each feature adds its entry to the list when it
 * is built; `CallInfraHost` starts them in order when a user appears and stops them in reverse
 * order when the user signs out or the host view goes away.
 */

export interface SignedInService {
  name: string;
  /** Starts the service; yields the function that releases everything it started. */
  start: () => (() => void) | void;
}

export const SIGNED_IN_SERVICES: SignedInService[] = [];

/** Run while signed in each time the application or the document comes back to the foreground. */
export const FOREGROUND_RESYNC: Array<() => void> = [];

let install: () => Promise<void> = () => Promise.resolve();
let installed: Promise<void> | null = null;

/**
 * Names how to fill the lists above: from modules loaded after the first screen is drawn, not
 * before it (they bring the chat stores and the event stream, which a sign-in form does not need).
 */
export function installSignedInServices(load: () => Promise<void>): void {
  install = load;
  installed = null;
}

/** Fills the lists on the first call; resolves once they are filled. `CallInfraHost` starts nothing before. */
export function signedInServicesInstalled(): Promise<void> {
  installed ??= install().catch((error: unknown) => console.error('[services] could not be loaded', error));
  return installed;
}

export function startSignedInServices(services: readonly SignedInService[]): () => void {
  const stops: Array<() => void> = [];
  for (const service of services) {
    try {
      const stop = service.start();
      if (stop) stops.push(stop);
    } catch (error) {
      // One broken service must not keep the others from starting.
      console.error(`[services] ${service.name} failed to start`, error);
    }
  }
  return () => {
    for (const stop of stops.reverse()) {
      try {
        stop();
      } catch (error) {
        console.error('[services] a service failed to stop', error);
      }
    }
  };
}
