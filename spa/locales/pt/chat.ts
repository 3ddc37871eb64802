import type { AreaTable } from '../types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Ler em voz alta",
  speaking: "Lendo…",
  speaking_paused: "Pausado",
  pause_reading: "Pausar leitura",
  resume_reading: "Retomar leitura",
  stop_reading: "Parar leitura",
};

export default chat;
