import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Réduire",
  maximize: "Agrandir",
  restore: "Restaurer",
  close: "Fermer",
  tray_title: "Quorble continue de fonctionner",
  tray_text: "Fermer la fenêtre laisse Quorble dans la zone de notification, où les téléchargements et les modèles locaux continuent. Rouvrez-le depuis son icône ; quittez-le depuis son menu.",
  tray_ok: "Compris",
};

export default titlebar;
