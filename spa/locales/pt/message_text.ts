import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Copiar código",
  sources: "Fontes",
  footnotes: "Notas de rodapé",
};

export default message_text;
