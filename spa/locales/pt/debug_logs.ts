import type { AreaTable } from '@/locales/types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Registros de depuração",
  entries_one: "{{count}} entrada",
  entries_many: "{{count}} de entradas",
  entries_other: "{{count}} entradas",
  empty: "Ainda não há registros",
  refresh: "Atualizar",
  clear: "Limpar",
  export: "Exportar",
  exported_one: "{{count}} entrada exportada para {{path}}",
  exported_many: "{{count}} de entradas exportadas para {{path}}",
  exported_other: "{{count}} entradas exportadas para {{path}}",
  export_failed: "Não foi possível exportar os registros: {{reason}}",
  running_in_host: "Em execução no host de desktop do Quorble",
  running_in_browser: "Em execução em um navegador",
  version: "Versão",
};

export default debug_logs;
