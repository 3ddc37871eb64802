import type { AreaTable } from '@/locales/types';

const system: AreaTable<'system'> = {
  modal: "模态窗口",
};

export default system;
