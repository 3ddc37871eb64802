import type { AreaTable } from '@/locales/types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Registros de depuración",
  entries_one: "{{count}} entrada",
  entries_many: "{{count}} de entradas",
  entries_other: "{{count}} entradas",
  empty: "Aún no hay registros",
  refresh: "Actualizar",
  clear: "Borrar",
  export: "Exportar",
  exported_one: "Se exportó {{count}} entrada a {{path}}",
  exported_many: "Se exportaron {{count}} de entradas a {{path}}",
  exported_other: "Se exportaron {{count}} entradas a {{path}}",
  export_failed: "No se pudieron exportar los registros: {{reason}}",
  running_in_host: "Ejecutándose en el host de escritorio de Quorble",
  running_in_browser: "Ejecutándose en un navegador",
  version: "Versión",
};

export default debug_logs;
