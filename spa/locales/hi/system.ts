import type { AreaTable } from '../types';

const system: AreaTable<'system'> = {
  modal: "मोडल",
};

export default system;
