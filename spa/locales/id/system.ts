import type { AreaTable } from '@/locales/types';

const system: AreaTable<'system'> = {
  modal: "Modal",
};

export default system;
