import type { AreaTable } from '@/locales/types';

const system: AreaTable<'system'> = {
  modal: "Fenêtre modale",
};

export default system;
