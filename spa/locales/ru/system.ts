import type { AreaTable } from '../types';

const system: AreaTable<'system'> = {
  modal: "Модальное окно",
};

export default system;
