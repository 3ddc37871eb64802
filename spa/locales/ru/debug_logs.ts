import type { AreaTable } from '../types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Журнал отладки",
  entries: "Записей: {{count}}",
  empty: "Записей пока нет",
  refresh: "Обновить",
  clear: "Очистить",
  export: "Экспортировать",
  running_in_host: "Запущено в настольном приложении Quorble",
  running_in_browser: "Запущено в браузере",
  version: "Версия",
};

export default debug_logs;
