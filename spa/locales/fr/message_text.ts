import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Copier le code",
  sources: "Sources",
  footnotes: "Notes de bas de page",
  too_complex: "Ce message est trop complexe pour être mis en forme.",
  show_as_text: "Afficher en texte",
  load_image: "Charger l’image",
};

export default message_text;
