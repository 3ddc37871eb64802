import type { AreaTable } from '../types';

const assistants: AreaTable<'assistants'> = {
  form_check_title: "ফর্মটি যাচাই করুন",
  form_enter_name: "একটি নাম লিখুন।",
  form_loading_networks: "নেটওয়ার্ক লোড হচ্ছে…",
  form_select_network: "একটি নিউরাল নেটওয়ার্ক বেছে নিন।",
  form_select_model: "একটি মডেল বেছে নিন।",
  form_invalid_max_tokens: "সর্বোচ্চ টোকেনের একটি বৈধ মান লিখুন।",
  group_enter_name: "গ্রুপের নাম লিখুন।",
  quick_chat_unavailable_title: "কুইক চ্যাট উপলভ্য নয়",
  quick_chat_unavailable_body: "এই মুহূর্তে কোনো মডেল উপলভ্য নেই। গ্রুপ চ্যাট চেষ্টা করুন।",
  quick_chat_fallback_title: "ডিফল্ট মডেল ব্যবহার করা হচ্ছে",
  quick_chat_fallback_body: "আপনার সংরক্ষিত কুইক চ্যাট মডেল উপলভ্য নয়। ডিফল্ট ব্যবহার করা হচ্ছে।",
};

export default assistants;
