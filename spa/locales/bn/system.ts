import type { AreaTable } from '../types';

const system: AreaTable<'system'> = {
  modal: "মোডাল",
};

export default system;
