import type { AreaTable } from '../types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Bacakan",
  speaking: "Membacakan…",
  speaking_paused: "Dijeda",
  pause_reading: "Jeda pembacaan",
  resume_reading: "Lanjutkan pembacaan",
  stop_reading: "Hentikan pembacaan",
};

export default chat;
