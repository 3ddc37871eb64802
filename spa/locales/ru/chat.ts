import type { AreaTable } from '@/locales/types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "Прочитать вслух",
  speaking: "Читаю…",
  speaking_paused: "Пауза",
  pause_reading: "Приостановить чтение",
  resume_reading: "Продолжить чтение",
  stop_reading: "Остановить чтение",
  read_aloud_failed: "Не удалось прочитать вслух",
  read_aloud_no_audio: "Нет доступного устройства вывода звука.",
  read_aloud_no_voice: "Для этого языка не установлен голос.",
  read_aloud_unavailable: "Озвучивание недоступно на этом устройстве.",
};

export default chat;
