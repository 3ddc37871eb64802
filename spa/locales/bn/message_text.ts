import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "কোড কপি করুন",
  sources: "উৎস",
  footnotes: "পাদটীকা",
};

export default message_text;
