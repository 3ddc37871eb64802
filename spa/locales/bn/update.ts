import type { AreaTable } from '@/locales/types';

const update: AreaTable<'update'> = {
  available_title: "আপডেট উপলব্ধ",
  available_text: "সংস্করণ {{version}} উপলব্ধ। এখনই ডাউনলোড করে অ্যাপটি আবার চালু করবেন?",
  later: "পরে",
  update_now: "এখনই আপডেট করুন",
  downloading_title: "Quorble আপডেট হচ্ছে",
  downloading_text: "নতুন সংস্করণ ডাউনলোড হচ্ছে। প্রস্তুত হলে অ্যাপটি নিজে থেকেই আবার চালু হবে।",
  progress: "ডাউনলোডের অগ্রগতি",
  percent: "{{percent}}%",
  uptodate_title: "আপনি সর্বশেষ সংস্করণ ব্যবহার করছেন",
  uptodate_text: "Quorble {{version}} সর্বশেষ সংস্করণ।",
  uptodate_text_unknown: "আপনার কাছে Quorble-এর সর্বশেষ সংস্করণ আছে।",
  error_title: "আপডেট ব্যর্থ হয়েছে",
  error_unreachable: "আপডেট সার্ভারে পৌঁছানো যায়নি। আপনার ইন্টারনেট সংযোগ পরীক্ষা করে আবার চেষ্টা করুন।",
  error_details: "বিস্তারিত",
  banner_text: "একটি নতুন সংস্করণ ({{version}}) উপলব্ধ।",
  banner_text_unknown: "একটি নতুন সংস্করণ উপলব্ধ।",
  banner_update: "আপডেট করুন",
  check_for_updates: "আপডেট আছে কিনা দেখুন",
  check_for_updates_subtitle: "সর্বশেষ ডেস্কটপ সংস্করণ ডাউনলোড ও ইনস্টল করুন",
};

export default update;
