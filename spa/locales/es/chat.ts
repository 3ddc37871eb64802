import type { AreaTable } from '../types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Leer en voz alta",
  speaking: "Leyendo…",
  speaking_paused: "En pausa",
  pause_reading: "Pausar lectura",
  resume_reading: "Reanudar lectura",
  stop_reading: "Detener lectura",
};

export default chat;
