import type { AreaTable } from '@/locales/types';

const errors: AreaTable<'errors'> = {
  bad_request: "ভুল অনুরোধ",
  check_input_data: "অনুগ্রহ করে আপনার দেওয়া তথ্য যাচাই করুন",
  forbidden: "নিষিদ্ধ",
  no_permission: "এই কাজটি করার অনুমতি আপনার নেই",
  not_found: "পাওয়া যায়নি",
  resource_not_found: "অনুরোধ করা রিসোর্সটি পাওয়া যায়নি",
  server_error: "সার্ভার ত্রুটি",
  internal_server_error: "সার্ভারে একটি অভ্যন্তরীণ ত্রুটি ঘটেছে",
  bad_gateway: "ত্রুটিপূর্ণ গেটওয়ে",
  invalid_response: "সার্ভার একটি অবৈধ প্রতিক্রিয়া পেয়েছে",
  service_unavailable: "পরিষেবা উপলব্ধ নয়",
  server_unavailable: "সার্ভার এই মুহূর্তে আপনার অনুরোধ সামলাতে পারছে না",
  gateway_timeout: "গেটওয়ে টাইমআউট",
  server_timeout: "সার্ভার সময়মতো সাড়া দেয়নি",
  something_went_wrong: "কিছু একটা ভুল হয়েছে",
  request_failed: "আপনার অনুরোধ প্রক্রিয়া করার সময় একটি ত্রুটি ঘটেছে",
  network_error: "নেটওয়ার্ক ত্রুটি",
  check_internet_connection: "অনুগ্রহ করে আপনার ইন্টারনেট সংযোগ পরীক্ষা করুন",
  request_error: "অনুরোধে ত্রুটি",
  try_again_later: "অনুগ্রহ করে পরে আবার চেষ্টা করুন",
};

export default errors;
