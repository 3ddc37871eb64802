import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "कोड कॉपी करें",
  sources: "स्रोत",
  footnotes: "फ़ुटनोट",
};

export default message_text;
