import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "ছোট করুন",
  maximize: "বড় করুন",
  restore: "আগের আকারে ফেরান",
  close: "বন্ধ করুন",
};

export default titlebar;
