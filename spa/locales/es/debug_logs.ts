import type { AreaTable } from '../types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Registros de depuración",
  entries: "{{count}} entradas",
  empty: "Aún no hay registros",
  refresh: "Actualizar",
  clear: "Borrar",
  export: "Exportar",
  running_in_host: "Ejecutándose en el host de escritorio de Quorble",
  running_in_browser: "Ejecutándose en un navegador",
  version: "Versión",
};

export default debug_logs;
