import type { AreaTable } from '../types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Registros de depuração",
  entries: "{{count}} entradas",
  empty: "Ainda não há registros",
  refresh: "Atualizar",
  clear: "Limpar",
  export: "Exportar",
  running_in_host: "Em execução no host de desktop do Quorble",
  running_in_browser: "Em execução em um navegador",
  version: "Versão",
};

export default debug_logs;
