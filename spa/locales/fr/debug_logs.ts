import type { AreaTable } from '../types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Journaux de débogage",
  entries: "{{count}} entrées",
  empty: "Aucun journal pour le moment",
  refresh: "Actualiser",
  clear: "Effacer",
  export: "Exporter",
  running_in_host: "Exécution dans l'hôte de bureau Quorble",
  running_in_browser: "Exécution dans un navigateur",
  version: "Version",
};

export default debug_logs;
