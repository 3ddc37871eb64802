import type { AreaTable } from '@/locales/types';

const local_chat: AreaTable<'local_chat'> = {
  title: "लोकल चैट",
  not_found: "मॉडल नहीं मिला। लोकल मॉडल खोलें और इंस्टॉल करने के लिए कोई एक चुनें।",
  not_installed: "यह मॉडल अभी इंस्टॉल नहीं है। इसे लोकल मॉडल स्क्रीन से डाउनलोड करें।",
  unsupported: "लोकल AI सिर्फ़ मोबाइल ऐप में चलता है। यह चैट iOS या Android पर खोलें।",
  clear: "बातचीत साफ़ करें",
  clear_title: "यह बातचीत साफ़ करें?",
  clear_text: "{{name}} के साथ सभी संदेश इस डिवाइस से हटा दिए जाएँगे। इसे पूर्ववत नहीं किया जा सकता।",
  badge: "लोकल · मुफ़्त",
  loading_model: "मॉडल लोड हो रहा है…",
  empty_title: "{{name}} से चैट करें",
  empty_text: "जवाब इसी डिवाइस पर, पूरी तरह ऑफ़लाइन बनते हैं। चैट खुलते ही मॉडल मेमोरी में लोड हो जाता है।",
  placeholder: "कुछ भी पूछें…",
  send: "भेजें",
  stop: "रोकें",
  cut_off: "उत्तर लंबाई की सीमा तक पहुँच गया।",
  continue: "जारी रखें",
  trimmed: "बातचीत मॉडल की क्षमता से लंबी हो गई है: वह अब सबसे पुराने संदेश नहीं देखता।",
  eject: "हटाएँ",
  eject_hint: "मॉडल को अनलोड करें और उसकी मेमोरी खाली करें",
  regenerate: "फिर से बनाएँ",
  speed: "{{speed}} टोकन/सेकंड",
  errors: {
    generation_failed: "जवाब नहीं बन सका",
    load_failed: "मॉडल लोड नहीं हो सका",
    busy: "एक और जवाब पहले से बन रहा है।",
    web: "वेब पर लोकल मॉडल उपलब्ध नहीं है। नेटिव ऐप इस्तेमाल करें।",
    no_desktop_runtime: "डेस्कटॉप रनटाइम उपलब्ध नहीं है: लोकल मॉडल के लिए डेस्कटॉप ऐप ज़रूरी है।",
    not_installed: "मॉडल {{modelId}} इस डिवाइस पर इंस्टॉल नहीं है।",
    not_ready: "लोकल मॉडल सर्वर 180 सेकंड में तैयार नहीं हुआ ({{last}})।",
    not_running: "लोकल मॉडल सर्वर नहीं चल रहा है।",
    completion_failed: "लोकल जवाब विफल रहा (HTTP {{status}})।",
    completion_failed_with_text: "लोकल जवाब विफल रहा (HTTP {{status}}): {{text}}।",
  },
};

export default local_chat;
