import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "复制代码",
  sources: "来源",
  footnotes: "脚注",
  too_complex: "此消息过于复杂，无法排版。",
  show_as_text: "以文本显示",
  load_image: "加载图片",
};

export default message_text;
