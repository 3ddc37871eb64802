import type { AreaTable } from '../types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "জোরে পড়ুন",
  speaking: "পড়া হচ্ছে…",
  speaking_paused: "বিরত",
  pause_reading: "পড়া থামিয়ে রাখুন",
  resume_reading: "আবার পড়া শুরু করুন",
  stop_reading: "পড়া বন্ধ করুন",
};

export default chat;
