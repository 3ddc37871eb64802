import type { AreaTable } from '@/locales/types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "डीबग लॉग",
  entries_one: "{{count}} प्रविष्टि",
  entries_other: "{{count}} प्रविष्टियाँ",
  empty: "अभी कोई लॉग नहीं",
  refresh: "रीफ़्रेश करें",
  clear: "साफ़ करें",
  export: "निर्यात करें",
  exported_one: "{{count}} प्रविष्टि {{path}} में निर्यात की गई",
  exported_other: "{{count}} प्रविष्टियाँ {{path}} में निर्यात की गईं",
  export_failed: "लॉग निर्यात नहीं किए जा सके: {{reason}}",
  running_in_host: "Quorble डेस्कटॉप होस्ट में चल रहा है",
  running_in_browser: "ब्राउज़र में चल रहा है",
  version: "संस्करण",
};

export default debug_logs;
