export default {
  title: 'Debug Logs',
  entries: '{{count}} entries',
  empty: 'No logs yet',
  refresh: 'Refresh',
  clear: 'Clear',
  export: 'Export',
  running_in_host: 'Running in the Quorble desktop host',
  running_in_browser: 'Running in a browser',
  version: 'Version',
};
