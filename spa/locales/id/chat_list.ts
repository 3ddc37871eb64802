import type { AreaTable } from '@/locales/types';

const chat_list: AreaTable<'chat_list'> = {
  search_label: "Cari obrolan",
  section_pinned: "Disematkan",
  section_today: "Hari ini",
  section_yesterday: "Kemarin",
  section_this_week: "Minggu ini",
  section_this_month: "Bulan ini",
  section_older: "Lebih lama",
  load_more: "Muat lebih banyak",
  no_results: "Tidak ada hasil",
  untitled: "Tanpa judul ({{id}})",
  unread: "{{count}} belum dibaca",
  pinned: "Disematkan",
  all_folders: "Semua folder ({{count}})",
  folder_empty: "Tidak ada obrolan di folder ini",
  empty_title: "Belum ada obrolan",
  empty_text: "Obrolan Anda dengan asisten dan orang lain muncul di sini.",
  load_failed: "Obrolan tidak dapat dimuat.",
};

export default chat_list;
