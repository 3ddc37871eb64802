import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Copiar código",
  sources: "Fontes",
  footnotes: "Notas de rodapé",
  too_complex: "Esta mensagem é complexa demais para ser formatada.",
  show_as_text: "Mostrar como texto",
  load_image: "Carregar imagem",
};

export default message_text;
