import type { AreaTable } from '../types';

const assistants: AreaTable<'assistants'> = {
  form_check_title: "Проверьте форму",
  form_enter_name: "Введите название.",
  form_loading_networks: "Загрузка сетей…",
  form_select_network: "Выберите нейросеть.",
  form_select_model: "Выберите модель.",
  form_invalid_max_tokens: "Введите допустимое максимальное число токенов.",
  group_enter_name: "Введите название группы.",
  quick_chat_unavailable_title: "Быстрый чат недоступен",
  quick_chat_unavailable_body: "Сейчас нет доступных моделей. Попробуйте групповой чат.",
  quick_chat_fallback_title: "Используется модель по умолчанию",
  quick_chat_fallback_body: "Сохранённая модель быстрого чата недоступна. Используется модель по умолчанию.",
};

export default assistants;
