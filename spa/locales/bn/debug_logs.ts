import type { AreaTable } from '@/locales/types';

const debug_logs: AreaTable<'debug_logs'> = {
  title: "ডিবাগ লগ",
  entries_one: "{{count}}টি এন্ট্রি",
  entries_other: "{{count}}টি এন্ট্রি",
  empty: "এখনও কোনো লগ নেই",
  refresh: "রিফ্রেশ করুন",
  clear: "মুছে ফেলুন",
  export: "এক্সপোর্ট করুন",
  exported_one: "{{count}}টি এন্ট্রি {{path}}-এ রপ্তানি করা হয়েছে",
  exported_other: "{{count}}টি এন্ট্রি {{path}}-এ রপ্তানি করা হয়েছে",
  export_failed: "লগ এক্সপোর্ট করা যায়নি: {{reason}}",
  running_in_host: "Quorble ডেস্কটপ হোস্টে চলছে",
  running_in_browser: "ব্রাউজারে চলছে",
  version: "সংস্করণ",
};

export default debug_logs;
