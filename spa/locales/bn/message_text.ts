import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "কোড কপি করুন",
  sources: "উৎস",
  footnotes: "পাদটীকা",
  too_complex: "এই বার্তাটি ফরম্যাট করার জন্য অত্যন্ত জটিল।",
  show_as_text: "টেক্সট হিসেবে দেখান",
  load_image: "ছবি লোড করুন",
};

export default message_text;
