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
  untitled: "শিরোনামহীন চ্যাট",
  unread: "{{count}}টি অপঠিত",
  pinned: "পিন করা",
  all_folders: "সব ফোল্ডার ({{count}})",
  folder_empty: "এই ফোল্ডারে কোনো চ্যাট নেই",
  empty_title: "এখনও কোনো চ্যাট নেই",
  empty_text: "সহকারী ও মানুষের সঙ্গে আপনার চ্যাট এখানে দেখা যাবে।",
  load_failed: "চ্যাট লোড করা যায়নি।",
  preview_own: "আপনি: {{text}}",
  new_chat_name: "নতুন চ্যাট",
  new_chat: "নতুন চ্যাট",
  new_chat_assistants: "সহকারী",
  new_chat_people: "মানুষ",
  new_chat_start: "চ্যাট শুরু করুন",
  new_chat_hint: "এক বা একাধিক সহকারী, অথবা একজন মানুষ বেছে নিন।",
  new_chat_no_assistants: "আপনার এখনও কোনো সহকারী নেই।",
  chat_with: "চ্যাট",
};

export default chat_list;
