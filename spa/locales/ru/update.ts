import type { AreaTable } from '@/locales/types';

const update: AreaTable<'update'> = {
  available_title: "Доступно обновление",
  available_text: "Доступна версия {{version}}. Загрузить и перезапустить сейчас?",
  later: "Позже",
  update_now: "Обновить сейчас",
  downloading_title: "Обновление Quorble",
  downloading_text: "Загружается новая версия. Приложение перезапустится автоматически, когда всё будет готово.",
  progress: "Ход загрузки",
  percent: "{{percent}}%",
  uptodate_title: "У вас последняя версия",
  uptodate_text: "Quorble {{version}} — последняя версия.",
  uptodate_text_unknown: "У вас последняя версия Quorble.",
  error_title: "Не удалось обновить",
  error_unreachable: "Не удалось связаться с сервером обновлений. Проверьте подключение к интернету и повторите попытку.",
  error_details: "Подробности",
  banner_text: "Доступна новая версия ({{version}}).",
  banner_text_unknown: "Доступна новая версия.",
  banner_update: "Обновить",
  check_for_updates: "Проверить обновления",
  check_for_updates_subtitle: "Загрузить и установить последнюю версию для компьютера",
};

export default update;
