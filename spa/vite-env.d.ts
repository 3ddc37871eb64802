/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Origin of the Quorble service, e.g. "https://service.example"; no trailing slash needed. */
  readonly VITE_QUORBLE_SERVICE_ORIGIN?: string;
  /** Google OAuth web client id; an empty value switches Google sign-in off. */
  readonly VITE_QUORBLE_GOOGLE_CLIENT_ID?: string;
  /** Origin of the model hub that serves the local models' files. */
  readonly VITE_QUORBLE_MODEL_HUB?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
