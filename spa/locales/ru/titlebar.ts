import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Свернуть",
  maximize: "Развернуть",
  restore: "Восстановить",
  close: "Закрыть",
};

export default titlebar;
