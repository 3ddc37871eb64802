import type { AreaTable } from '@/locales/types';

const errors: AreaTable<'errors'> = {
  bad_request: "Неверный запрос",
  check_input_data: "Проверьте введённые данные",
  forbidden: "Доступ запрещён",
  no_permission: "У вас нет прав на это действие",
  not_found: "Не найдено",
  resource_not_found: "Запрошенный ресурс не найден",
  server_error: "Ошибка сервера",
  internal_server_error: "Произошла внутренняя ошибка сервера",
  bad_gateway: "Ошибка шлюза",
  invalid_response: "Сервер получил недопустимый ответ",
  service_unavailable: "Сервис недоступен",
  server_unavailable: "Сервер временно не может обработать ваш запрос",
  gateway_timeout: "Шлюз не отвечает",
  server_timeout: "Сервер не ответил вовремя",
  something_went_wrong: "Что-то пошло не так",
  request_failed: "При обработке запроса произошла ошибка",
  network_error: "Ошибка сети",
  check_internet_connection: "Проверьте подключение к интернету",
  request_error: "Ошибка запроса",
  try_again_later: "Повторите попытку позже",
};

export default errors;
