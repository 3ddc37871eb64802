import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "कोड कॉपी करें",
  sources: "स्रोत",
  footnotes: "फ़ुटनोट",
  too_complex: "यह संदेश फ़ॉर्मैट करने के लिए बहुत जटिल है।",
  show_as_text: "टेक्स्ट के रूप में दिखाएँ",
  load_image: "छवि लोड करें",
};

export default message_text;
