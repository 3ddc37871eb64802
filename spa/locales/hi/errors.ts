import type { AreaTable } from '@/locales/types';

const errors: AreaTable<'errors'> = {
  bad_request: "अमान्य अनुरोध",
  check_input_data: "कृपया अपना दर्ज किया गया डेटा जाँचें",
  forbidden: "निषिद्ध",
  no_permission: "आपको यह कार्य करने की अनुमति नहीं है",
  not_found: "नहीं मिला",
  resource_not_found: "अनुरोधित संसाधन नहीं मिला",
  server_error: "सर्वर त्रुटि",
  internal_server_error: "सर्वर में आंतरिक त्रुटि हुई",
  bad_gateway: "खराब गेटवे",
  invalid_response: "सर्वर को अमान्य प्रतिक्रिया मिली",
  service_unavailable: "सेवा उपलब्ध नहीं है",
  server_unavailable: "सर्वर अभी आपका अनुरोध संभाल नहीं पा रहा है",
  gateway_timeout: "गेटवे टाइमआउट",
  server_timeout: "सर्वर ने समय पर जवाब नहीं दिया",
  something_went_wrong: "कुछ गलत हो गया",
  request_failed: "आपके अनुरोध को संसाधित करते समय त्रुटि हुई",
  network_error: "नेटवर्क त्रुटि",
  check_internet_connection: "कृपया अपना इंटरनेट कनेक्शन जाँचें",
  request_error: "अनुरोध त्रुटि",
  try_again_later: "कृपया बाद में पुनः प्रयास करें",
};

export default errors;
