import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Réduire",
  maximize: "Agrandir",
  restore: "Restaurer",
  close: "Fermer",
};

export default titlebar;
