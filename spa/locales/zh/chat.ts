import type { AreaTable } from '@/locales/types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "朗读",
  speaking: "正在朗读…",
  speaking_paused: "已暂停",
  pause_reading: "暂停朗读",
  resume_reading: "继续朗读",
  stop_reading: "停止朗读",
  read_aloud_failed: "无法朗读",
  read_aloud_no_audio: "没有可用的音频输出设备。",
  read_aloud_no_voice: "没有安装此语言的语音。",
  read_aloud_unavailable: "此设备不支持语音朗读。",
};

export default chat;
