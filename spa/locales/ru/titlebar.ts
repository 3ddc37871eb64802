import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Свернуть",
  maximize: "Развернуть",
  restore: "Восстановить",
  close: "Закрыть",
  tray_title: "Quorble продолжит работу",
  tray_text: "После закрытия окна Quorble остаётся в трее: загрузки и локальные модели продолжают работать. Откройте его снова значком в трее, а выйти можно через меню трея.",
  tray_ok: "Понятно",
};

export default titlebar;
