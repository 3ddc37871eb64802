import type { AreaTable } from '@/locales/types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Leer en voz alta",
  speaking: "Leyendo…",
  speaking_paused: "En pausa",
  pause_reading: "Pausar lectura",
  resume_reading: "Reanudar lectura",
  stop_reading: "Detener lectura",
  read_aloud_failed: "No se pudo leer en voz alta",
  read_aloud_no_audio: "No hay ningún dispositivo de salida de audio disponible.",
  read_aloud_no_voice: "No hay ninguna voz instalada para este idioma.",
  read_aloud_unavailable: "La voz no está disponible en este dispositivo.",
};

export default chat;
