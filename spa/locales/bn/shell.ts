import type { AreaTable } from '@/locales/types';

const shell: AreaTable<'shell'> = {
  update_available: "একটি নতুন সংস্করণ পাওয়া যাচ্ছে।",
  reload: "আবার লোড করুন",
  loading: "লোড হচ্ছে…",
  screen_not_available: "এই স্ক্রিনটি এখনও উপলব্ধ নয়।",
  page_not_found: "পৃষ্ঠা পাওয়া যায়নি",
  nothing_at_address: "{{path}} ঠিকানায় কিছু নেই।",
  back_to_start: "শুরুতে ফিরে যান",
  show_sidebar: "সাইডবার দেখান",
  hide_sidebar: "সাইডবার লুকান",
  show_panel: "প্যানেল দেখান",
  hide_panel: "প্যানেল লুকান",
  resize_sidebar: "সাইডবারের প্রস্থ বদলান",
  resize_panel: "প্যানেলের প্রস্থ বদলান",
  panel_empty: "এখানে এখনও দেখানোর মতো কিছু নেই।",
  new_chat: "নতুন চ্যাট",
  navigation: "নেভিগেশন",
  notices: "বিজ্ঞপ্তি",
  dismiss: "বন্ধ করুন",
  preferences: {
    language: "ভাষা",
    theme: "থিম",
    theme_auto: "সিস্টেম",
    theme_light: "হালকা",
    theme_dark: "গাঢ়",
  },
};

export default shell;
