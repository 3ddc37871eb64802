import type { AreaTable } from '../types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Копировать код",
  copied: "Скопировано",
  sources: "Источники",
  footnotes: "Сноски",
};

export default message_text;
