import type { AreaTable } from '@/locales/types';

const shell: AreaTable<'shell'> = {
  update_available: "Доступна новая версия.",
  reload: "Перезагрузить",
  loading: "Загрузка…",
  screen_not_available: "Этот экран пока недоступен.",
  page_not_found: "Страница не найдена",
  nothing_at_address: "По адресу {{path}} ничего нет.",
  back_to_start: "Вернуться на главную",
  show_sidebar: "Показать боковую панель",
  hide_sidebar: "Скрыть боковую панель",
  show_panel: "Показать панель",
  hide_panel: "Скрыть панель",
  resize_sidebar: "Изменить ширину боковой панели",
  resize_panel: "Изменить ширину панели",
  panel_empty: "Здесь пока ничего нет.",
  new_chat: "Новый чат",
  navigation: "Навигация",
  notices: "Уведомления",
  dismiss: "Закрыть",
  preferences: {
    language: "Язык",
    theme: "Тема",
    theme_auto: "Как в системе",
    theme_light: "Светлая",
    theme_dark: "Тёмная",
  },
};

export default shell;
