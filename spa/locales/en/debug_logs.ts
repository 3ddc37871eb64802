export default {
  title: 'Debug Logs',
  entries_one: '{{count}} entry',
  entries_other: '{{count}} entries',
  empty: 'No logs yet',
  refresh: 'Refresh',
  clear: 'Clear',
  export: 'Export',
  exported_one: 'Exported {{count}} entry to {{path}}',
  exported_other: 'Exported {{count}} entries to {{path}}',
  running_in_host: 'Running in the Quorble desktop host',
  running_in_browser: 'Running in a browser',
  version: 'Version',
};
