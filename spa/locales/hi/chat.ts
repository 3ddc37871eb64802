import type { AreaTable } from '../types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "पढ़कर सुनाएँ",
  speaking: "पढ़ा जा रहा है…",
  speaking_paused: "रुका हुआ",
  pause_reading: "पढ़ना रोकें",
  resume_reading: "पढ़ना फिर शुरू करें",
  stop_reading: "पढ़ना बंद करें",
};

export default chat;
