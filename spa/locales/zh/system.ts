import type { AreaTable } from '../types';

const system: AreaTable<'system'> = {
  modal: "模态窗口",
};

export default system;
