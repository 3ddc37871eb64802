import type { AreaTable } from '@/locales/types';

const chat_list: AreaTable<'chat_list'> = {
  search_label: "चैट खोजें",
  section_pinned: "पिन की गई",
  section_today: "आज",
  section_yesterday: "कल",
  section_this_week: "इस सप्ताह",
  section_this_month: "इस महीने",
  section_older: "पुरानी",
  load_more: "और लोड करें",
  no_results: "कोई परिणाम नहीं",
  untitled: "बिना शीर्षक ({{id}})",
  unread: "{{count}} अपठित",
  pinned: "पिन की गई",
  all_folders: "सभी फ़ोल्डर ({{count}})",
  folder_empty: "इस फ़ोल्डर में कोई चैट नहीं",
  empty_title: "अभी कोई चैट नहीं",
  empty_text: "सहायकों और लोगों के साथ आपकी चैट यहाँ दिखेंगी।",
  load_failed: "चैट लोड नहीं हो सकीं।",
};

export default chat_list;
