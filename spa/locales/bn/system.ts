import type { AreaTable } from '@/locales/types';

const system: AreaTable<'system'> = {
  modal: "মোডাল",
};

export default system;
