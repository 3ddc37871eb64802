import type { AreaTable } from '@/locales/types';

const common: AreaTable<'common'> = {
  cancel: "Отмена",
  close: "Закрыть",
  back: "Назад",
  retry: "Повторить",
  ok: "ОК",
  done: "Готово",
  save: "Сохранить",
  delete: "Удалить",
  more: "Ещё",
  copy: "Копировать",
  copied: "Скопировано",
  search: "Поиск",
  loading: "Загрузка…",
  refresh: "Обновить",
  sign_in: "Войти",
  sign_out: "Выйти",
  show_password: "Показать пароль",
  hide_password: "Скрыть пароль",
};

export default common;
