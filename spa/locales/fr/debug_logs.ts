import type { AreaTable } from '@/locales/types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Journaux de débogage",
  entries_one: "{{count}} entrée",
  entries_many: "{{count}} d’entrées",
  entries_other: "{{count}} entrées",
  empty: "Aucun journal pour le moment",
  refresh: "Actualiser",
  clear: "Effacer",
  export: "Exporter",
  exported_one: "{{count}} entrée exportée vers {{path}}",
  exported_many: "{{count}} d’entrées exportées vers {{path}}",
  exported_other: "{{count}} entrées exportées vers {{path}}",
  export_failed: "Impossible d’exporter les journaux : {{reason}}",
  running_in_host: "Exécution dans l'hôte de bureau Quorble",
  running_in_browser: "Exécution dans un navigateur",
  version: "Version",
};

export default debug_logs;
