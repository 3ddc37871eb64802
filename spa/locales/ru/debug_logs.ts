import type { AreaTable } from '@/locales/types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Журнал отладки",
  entries_one: "{{count}} запись",
  entries_few: "{{count}} записи",
  entries_many: "{{count}} записей",
  entries_other: "{{count}} записи",
  empty: "Записей пока нет",
  refresh: "Обновить",
  clear: "Очистить",
  export: "Экспортировать",
  exported_one: "{{count}} запись экспортирована в {{path}}",
  exported_few: "{{count}} записи экспортированы в {{path}}",
  exported_many: "{{count}} записей экспортировано в {{path}}",
  exported_other: "{{count}} записи экспортировано в {{path}}",
  export_failed: "Не удалось экспортировать журнал: {{reason}}",
  running_in_host: "Запущено в настольном приложении Quorble",
  running_in_browser: "Запущено в браузере",
  version: "Версия",
};

export default debug_logs;
