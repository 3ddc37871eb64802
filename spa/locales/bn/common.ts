import type { AreaTable } from '@/locales/types';

const common: AreaTable<'common'> = {
  cancel: "বাতিল",
  close: "বন্ধ করুন",
  back: "ফিরে যান",
  retry: "আবার চেষ্টা করুন",
  ok: "ঠিক আছে",
  done: "সম্পন্ন",
  save: "সংরক্ষণ করুন",
  delete: "মুছুন",
  more: "আরও",
  copy: "কপি করুন",
  copied: "কপি হয়েছে",
  search: "খুঁজুন",
  loading: "লোড হচ্ছে…",
  refresh: "রিফ্রেশ করুন",
  sign_in: "সাইন ইন",
  sign_out: "সাইন আউট",
  show_password: "পাসওয়ার্ড দেখান",
  hide_password: "পাসওয়ার্ড লুকান",
};

export default common;
