import type { AreaTable } from '@/locales/types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Lire à voix haute",
  speaking: "Lecture…",
  speaking_paused: "En pause",
  pause_reading: "Mettre la lecture en pause",
  resume_reading: "Reprendre la lecture",
  stop_reading: "Arrêter la lecture",
  read_aloud_failed: "Impossible de lire à voix haute",
  read_aloud_no_audio: "Aucun périphérique de sortie audio n’est disponible.",
  read_aloud_no_voice: "Aucune voix n’est installée pour cette langue.",
  read_aloud_unavailable: "La synthèse vocale n’est pas disponible sur cet appareil.",
};

export default chat;
