import type { AreaTable } from '@/locales/types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Bacakan",
  speaking: "Membacakan…",
  speaking_paused: "Dijeda",
  pause_reading: "Jeda pembacaan",
  resume_reading: "Lanjutkan pembacaan",
  stop_reading: "Hentikan pembacaan",
  read_aloud_failed: "Tidak dapat membacakan",
  read_aloud_no_audio: "Tidak ada perangkat output audio yang tersedia.",
  read_aloud_no_voice: "Tidak ada suara yang terpasang untuk bahasa ini.",
  read_aloud_unavailable: "Suara tidak tersedia di perangkat ini.",
};

export default chat;
