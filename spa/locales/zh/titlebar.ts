import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "最小化",
  maximize: "最大化",
  restore: "还原",
  close: "关闭",
};

export default titlebar;
