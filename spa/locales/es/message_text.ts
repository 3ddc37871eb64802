import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Copiar código",
  sources: "Fuentes",
  footnotes: "Notas al pie",
};

export default message_text;
