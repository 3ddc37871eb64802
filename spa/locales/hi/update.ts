import type { AreaTable } from '@/locales/types';

const update: AreaTable<'update'> = {
  available_title: "अपडेट उपलब्ध है",
  available_text: "संस्करण {{version}} उपलब्ध है। क्या अभी डाउनलोड करके ऐप फिर से शुरू करें?",
  later: "बाद में",
  update_now: "अभी अपडेट करें",
  downloading_title: "Quorble अपडेट हो रहा है",
  downloading_text: "नया संस्करण डाउनलोड हो रहा है। तैयार होते ही ऐप अपने आप फिर से शुरू हो जाएगा।",
  progress: "डाउनलोड की प्रगति",
  percent: "{{percent}}%",
  uptodate_title: "आपके पास नवीनतम संस्करण है",
  uptodate_text: "Quorble {{version}} नवीनतम संस्करण है।",
  uptodate_text_unknown: "आपके पास Quorble का नवीनतम संस्करण है।",
  error_title: "अपडेट विफल रहा",
  error_unreachable: "अपडेट सर्वर तक नहीं पहुँचा जा सका। अपना इंटरनेट कनेक्शन जाँचें और फिर से कोशिश करें।",
  error_details: "विवरण",
  banner_text: "एक नया संस्करण ({{version}}) उपलब्ध है।",
  banner_text_unknown: "एक नया संस्करण उपलब्ध है।",
  banner_update: "अपडेट करें",
  check_for_updates: "अपडेट की जाँच करें",
  check_for_updates_subtitle: "नवीनतम डेस्कटॉप संस्करण डाउनलोड और इंस्टॉल करें",
};

export default update;
