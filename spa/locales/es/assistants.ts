import type { AreaTable } from '../types';

const assistants: AreaTable<'assistants'> = {
  form_check_title: "Revisa el formulario",
  form_enter_name: "Introduce un nombre.",
  form_loading_networks: "Cargando redes…",
  form_select_network: "Selecciona una red neuronal.",
  form_select_model: "Selecciona un modelo.",
  form_invalid_max_tokens: "Introduce un valor válido de tokens máximos.",
  group_enter_name: "Introduce un nombre de grupo.",
  quick_chat_unavailable_title: "Chat rápido no disponible",
  quick_chat_unavailable_body: "No hay modelos disponibles ahora mismo. Prueba el chat de grupo.",
  quick_chat_fallback_title: "Usando un modelo predeterminado",
  quick_chat_fallback_body: "Tu modelo de Chat rápido guardado no está disponible. Se usará uno predeterminado.",
};

export default assistants;
