import type { AreaTable } from '../types';

const assistants: AreaTable<'assistants'> = {
  form_check_title: "Verifique o formulário",
  form_enter_name: "Insira um nome.",
  form_loading_networks: "Carregando redes…",
  form_select_network: "Selecione uma rede neural.",
  form_select_model: "Selecione um modelo.",
  form_invalid_max_tokens: "Insira um valor válido de tokens máximos.",
  group_enter_name: "Insira um nome de grupo.",
  quick_chat_unavailable_title: "Chat rápido indisponível",
  quick_chat_unavailable_body: "Nenhum modelo está disponível agora. Tente o chat em grupo.",
  quick_chat_fallback_title: "Usando um modelo padrão",
  quick_chat_fallback_body: "Seu modelo salvo do Chat rápido está indisponível. Usando um padrão.",
};

export default assistants;
