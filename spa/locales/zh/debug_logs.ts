import type { AreaTable } from '@/locales/types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "调试日志",
  entries_other: "{{count}} 条记录",
  empty: "暂无日志",
  refresh: "刷新",
  clear: "清除",
  export: "导出",
  exported_other: "已将 {{count}} 条记录导出到 {{path}}",
  export_failed: "无法导出日志：{{reason}}",
  running_in_host: "正在 Quorble 桌面主机中运行",
  running_in_browser: "正在浏览器中运行",
  version: "版本",
};

export default debug_logs;
