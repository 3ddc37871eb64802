import type { AreaTable } from '@/locales/types';

const chat_list: AreaTable<'chat_list'> = {
  search_label: "চ্যাট খুঁজুন",
  section_pinned: "পিন করা",
  section_today: "আজ",
  section_yesterday: "গতকাল",
  section_this_week: "এই সপ্তাহ",
  section_this_month: "এই মাস",
  section_older: "পুরোনো",
  load_more: "আরও লোড করুন",
  no_results: "কোনো ফলাফল নেই",
  untitled: "শিরোনামহীন ({{id}})",
  unread: "{{count}}টি অপঠিত",
  pinned: "পিন করা",
  all_folders: "সব ফোল্ডার ({{count}})",
  folder_empty: "এই ফোল্ডারে কোনো চ্যাট নেই",
  empty_title: "এখনও কোনো চ্যাট নেই",
  empty_text: "সহকারী ও মানুষের সঙ্গে আপনার চ্যাট এখানে দেখা যাবে।",
  load_failed: "চ্যাট লোড করা যায়নি।",
};

export default chat_list;
