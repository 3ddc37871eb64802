import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "复制代码",
  sources: "来源",
  footnotes: "脚注",
};

export default message_text;
