import type { AreaTable } from '@/locales/types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Ler em voz alta",
  speaking: "Lendo…",
  speaking_paused: "Pausado",
  pause_reading: "Pausar leitura",
  resume_reading: "Retomar leitura",
  stop_reading: "Parar leitura",
  read_aloud_failed: "Não foi possível ler em voz alta",
  read_aloud_no_audio: "Nenhum dispositivo de saída de áudio está disponível.",
  read_aloud_no_voice: "Nenhuma voz está instalada para este idioma.",
  read_aloud_unavailable: "A fala não está disponível neste dispositivo.",
};

export default chat;
