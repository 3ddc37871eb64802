import type { AreaTable } from '@/locales/types';

const system: AreaTable<'system'> = {
  modal: "Модальное окно",
};

export default system;
