import type { AreaTable } from '@/locales/types';

const system: AreaTable<'system'> = {
  modal: "मोडल",
};

export default system;
