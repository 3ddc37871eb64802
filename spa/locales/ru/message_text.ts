import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Копировать код",
  sources: "Источники",
  footnotes: "Сноски",
};

export default message_text;
