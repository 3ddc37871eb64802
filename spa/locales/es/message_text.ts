import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Copiar código",
  sources: "Fuentes",
  footnotes: "Notas al pie",
  too_complex: "Este mensaje es demasiado complejo para darle formato.",
  show_as_text: "Mostrar como texto",
  load_image: "Cargar imagen",
};

export default message_text;
