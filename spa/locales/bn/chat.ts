import type { AreaTable } from '@/locales/types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "জোরে পড়ুন",
  speaking: "পড়া হচ্ছে…",
  speaking_paused: "বিরত",
  pause_reading: "পড়া থামিয়ে রাখুন",
  resume_reading: "আবার পড়া শুরু করুন",
  stop_reading: "পড়া বন্ধ করুন",
  read_aloud_failed: "জোরে পড়া যায়নি",
  read_aloud_no_audio: "কোনো অডিও আউটপুট ডিভাইস উপলব্ধ নেই।",
  read_aloud_no_voice: "এই ভাষার জন্য কোনো ভয়েস ইনস্টল করা নেই।",
  read_aloud_unavailable: "এই ডিভাইসে কথন উপলব্ধ নয়।",
};

export default chat;
