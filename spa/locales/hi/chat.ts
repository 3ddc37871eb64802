import type { AreaTable } from '@/locales/types';

const chat: AreaTable<'chat'> = {
  action_read_aloud: "पढ़कर सुनाएँ",
  speaking: "पढ़ा जा रहा है…",
  speaking_paused: "रुका हुआ",
  pause_reading: "पढ़ना रोकें",
  resume_reading: "पढ़ना फिर शुरू करें",
  stop_reading: "पढ़ना बंद करें",
  read_aloud_failed: "ज़ोर से नहीं पढ़ा जा सका",
  read_aloud_no_audio: "कोई ऑडियो आउटपुट डिवाइस उपलब्ध नहीं है।",
  read_aloud_no_voice: "इस भाषा के लिए कोई आवाज़ इंस्टॉल नहीं है।",
  read_aloud_unavailable: "इस डिवाइस पर वाणी उपलब्ध नहीं है।",
};

export default chat;
