import type { AreaTable } from '../types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Lire à voix haute",
  speaking: "Lecture…",
  speaking_paused: "En pause",
  pause_reading: "Mettre la lecture en pause",
  resume_reading: "Reprendre la lecture",
  stop_reading: "Arrêter la lecture",
};

export default chat;
