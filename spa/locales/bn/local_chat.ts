import type { AreaTable } from '../types';

const local_chat: AreaTable<'local_chat'> = {
  title: "লোকাল চ্যাট",
  not_found: "মডেল পাওয়া যায়নি। লোকাল মডেল খুলে ইনস্টল করার জন্য একটি বাছুন।",
  not_installed: "এই মডেলটি এখনও ইনস্টল করা হয়নি। লোকাল মডেল স্ক্রিন থেকে এটি ডাউনলোড করুন।",
  unsupported: "লোকাল AI শুধু মোবাইল অ্যাপে চলে। এই চ্যাটটি iOS বা Android-এ খুলুন।",
  clear: "কথোপকথন মুছুন",
  badge: "লোকাল · বিনামূল্যে",
  loading_model: "মডেল লোড হচ্ছে…",
  empty_title: "{{name}}-এর সঙ্গে চ্যাট করুন",
  empty_text: "উত্তর এই ডিভাইসেই তৈরি হয়, সম্পূর্ণ অফলাইনে। প্রথম বার্তায় মডেল লোড হতে কয়েক সেকেন্ড লাগতে পারে।",
  placeholder: "যা খুশি জিজ্ঞেস করুন…",
  send: "পাঠান",
  stop: "থামান",
  errors: {
    generation_failed: "উত্তর তৈরি করা যায়নি",
    load_failed: "মডেল লোড করা যায়নি",
    busy: "আরেকটি উত্তর ইতিমধ্যে তৈরি হচ্ছে।",
    web: "ওয়েবে লোকাল মডেল চালানো যায় না। নেটিভ অ্যাপ ব্যবহার করুন।",
    no_desktop_runtime: "ডেস্কটপ রানটাইম পাওয়া যাচ্ছে না: লোকাল মডেলের জন্য ডেস্কটপ অ্যাপ দরকার।",
    not_installed: "মডেল {{modelId}} এই ডিভাইসে ইনস্টল করা নেই।",
    not_ready: "লোকাল মডেল সার্ভার 180 সেকেন্ডের মধ্যে প্রস্তুত হয়নি ({{last}})।",
    not_running: "লোকাল মডেল সার্ভার চলছে না।",
    completion_failed: "লোকাল উত্তর ব্যর্থ হয়েছে (HTTP {{status}})।",
    completion_failed_with_text: "লোকাল উত্তর ব্যর্থ হয়েছে (HTTP {{status}}): {{text}}।",
  },
};

export default local_chat;
