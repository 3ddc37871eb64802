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
  untitled: "Sem título ({{id}})",
  unread: "{{count}} não lidas",
  pinned: "Fixada",
  all_folders: "Todas as pastas ({{count}})",
  folder_empty: "Nenhuma conversa nesta pasta",
  empty_title: "Ainda não há conversas",
  empty_text: "Suas conversas com assistentes e pessoas aparecem aqui.",
  load_failed: "Não foi possível carregar as conversas.",
};

export default chat_list;
