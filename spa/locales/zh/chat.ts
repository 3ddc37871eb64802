import type { AreaTable } from '../types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "朗读",
  speaking: "正在朗读…",
  speaking_paused: "已暂停",
  pause_reading: "暂停朗读",
  resume_reading: "继续朗读",
  stop_reading: "停止朗读",
};

export default chat;
