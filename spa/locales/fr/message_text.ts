import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Copier le code",
  sources: "Sources",
  footnotes: "Notes de bas de page",
};

export default message_text;
