import type { AreaTable } from '@/locales/types';

const shell: AreaTable<'shell'> = {
  update_available: "एक नया संस्करण उपलब्ध है।",
  reload: "फिर से लोड करें",
  loading: "लोड हो रहा है…",
  screen_not_available: "यह स्क्रीन अभी उपलब्ध नहीं है।",
  page_not_found: "पृष्ठ नहीं मिला",
  nothing_at_address: "{{path}} पर कुछ नहीं है।",
  back_to_start: "शुरुआत पर वापस जाएँ",
  show_sidebar: "साइडबार दिखाएँ",
  hide_sidebar: "साइडबार छिपाएँ",
  show_panel: "पैनल दिखाएँ",
  hide_panel: "पैनल छिपाएँ",
  resize_sidebar: "साइडबार का आकार बदलें",
  resize_panel: "पैनल का आकार बदलें",
  panel_empty: "यहाँ अभी दिखाने के लिए कुछ नहीं है।",
  new_chat: "नई चैट",
  navigation: "नेविगेशन",
  notices: "सूचनाएँ",
  dismiss: "बंद करें",
  preferences: {
    language: "भाषा",
    theme: "थीम",
    theme_auto: "सिस्टम",
    theme_light: "हल्की",
    theme_dark: "गहरी",
  },
};

export default shell;
