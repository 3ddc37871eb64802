import type { AreaTable } from '@/locales/types';

const chat_list: AreaTable<'chat_list'> = {
  search_label: "Поиск чатов",
  section_pinned: "Закреплённые",
  section_today: "Сегодня",
  section_yesterday: "Вчера",
  section_this_week: "На этой неделе",
  section_this_month: "В этом месяце",
  section_older: "Ранее",
  load_more: "Загрузить ещё",
  no_results: "Ничего не найдено",
  untitled: "Без названия ({{id}})",
  unread: "Непрочитанных: {{count}}",
  pinned: "Закреплён",
  all_folders: "Все папки ({{count}})",
  folder_empty: "В этой папке нет чатов",
  empty_title: "Чатов пока нет",
  empty_text: "Здесь появятся ваши чаты с ассистентами и людьми.",
  load_failed: "Не удалось загрузить чаты.",
};

export default chat_list;
