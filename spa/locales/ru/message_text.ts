import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Копировать код",
  sources: "Источники",
  footnotes: "Сноски",
  too_complex: "Это сообщение слишком сложно отформатировать.",
  show_as_text: "Показать как текст",
  load_image: "Загрузить изображение",
};

export default message_text;
