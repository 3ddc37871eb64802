import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "ছোট করুন",
  maximize: "বড় করুন",
  restore: "আগের আকারে ফেরান",
  close: "বন্ধ করুন",
  tray_title: "Quorble চলতে থাকবে",
  tray_text: "উইন্ডো বন্ধ করলে Quorble ট্রেতে থেকে যায়, সেখানে ডাউনলোড ও লোকাল মডেল চলতে থাকে। ট্রে আইকন থেকে আবার খুলুন; ট্রে মেনু থেকে বন্ধ করুন।",
  tray_ok: "বুঝেছি",
};

export default titlebar;
