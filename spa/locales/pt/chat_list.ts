import type { AreaTable } from '@/locales/types';

const chat_list: AreaTable<'chat_list'> = {
  search_label: "Pesquisar conversas",
  section_pinned: "Fixadas",
  section_today: "Hoje",
  section_yesterday: "Ontem",
  section_this_week: "Esta semana",
  section_this_month: "Este mês",
  section_older: "Mais antigas",
  load_more: "Carregar mais",
  no_results: "Nenhum resultado",
  untitled: "Conversa sem título",
  unread: "{{count}} não lidas",
  pinned: "Fixada",
  all_folders: "Todas as pastas ({{count}})",
  folder_empty: "Nenhuma conversa nesta pasta",
  empty_title: "Ainda não há conversas",
  empty_text: "Suas conversas com assistentes e pessoas aparecem aqui.",
  load_failed: "Não foi possível carregar as conversas.",
  preview_own: "Você: {{text}}",
  new_chat_name: "Nova conversa",
  new_chat: "Nova conversa",
  new_chat_assistants: "Assistentes",
  new_chat_people: "Pessoas",
  new_chat_start: "Iniciar conversa",
  new_chat_hint: "Escolha um ou mais assistentes, ou uma pessoa.",
  new_chat_no_assistants: "Você ainda não tem assistentes.",
  chat_with: "Conversar",
};

export default chat_list;
