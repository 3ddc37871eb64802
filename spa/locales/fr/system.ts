import type { AreaTable } from '../types';

const system: AreaTable<'system'> = {
  modal: "Fenêtre modale",
};

export default system;
