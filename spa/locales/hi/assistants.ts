import type { AreaTable } from '../types';

const assistants: AreaTable<'assistants'> = {
  form_check_title: "फ़ॉर्म जाँचें",
  form_enter_name: "एक नाम दर्ज करें।",
  form_loading_networks: "नेटवर्क लोड हो रहे हैं…",
  form_select_network: "एक न्यूरल नेटवर्क चुनें।",
  form_select_model: "एक मॉडल चुनें।",
  form_invalid_max_tokens: "अधिकतम टोकन का मान्य मान दर्ज करें।",
  group_enter_name: "समूह का नाम दर्ज करें।",
  quick_chat_unavailable_title: "क्विक चैट उपलब्ध नहीं है",
  quick_chat_unavailable_body: "अभी कोई मॉडल उपलब्ध नहीं है। ग्रुप चैट आज़माएँ।",
  quick_chat_fallback_title: "डिफ़ॉल्ट मॉडल का उपयोग किया जा रहा है",
  quick_chat_fallback_body: "आपका सहेजा गया क्विक चैट मॉडल उपलब्ध नहीं है। डिफ़ॉल्ट का उपयोग हो रहा है।",
};

export default assistants;
