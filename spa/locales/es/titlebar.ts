import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Minimizar",
  maximize: "Maximizar",
  restore: "Restaurar",
  close: "Cerrar",
};

export default titlebar;
