import type { AreaTable } from '../types';

const system: AreaTable<'system'> = {
  modal: "Modal",
};

export default system;
