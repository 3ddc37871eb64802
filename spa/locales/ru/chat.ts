import type { AreaTable } from '../types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Прочитать вслух",
  speaking: "Читаю…",
  speaking_paused: "Пауза",
  pause_reading: "Приостановить чтение",
  resume_reading: "Продолжить чтение",
  stop_reading: "Остановить чтение",
};

export default chat;
