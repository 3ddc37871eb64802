import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Salin kode",
  sources: "Sumber",
  footnotes: "Catatan kaki",
};

export default message_text;
