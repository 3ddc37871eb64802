import type { AreaTable } from '@/locales/types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "Log Debug",
  entries_other: "{{count}} entri",
  empty: "Belum ada log",
  refresh: "Muat ulang",
  clear: "Hapus",
  export: "Ekspor",
  exported_other: "{{count}} entri diekspor ke {{path}}",
  export_failed: "Tidak dapat mengekspor log: {{reason}}",
  running_in_host: "Berjalan di host desktop Quorble",
  running_in_browser: "Berjalan di browser",
  version: "Versi",
};

export default debug_logs;
