import type { AreaTable } from '@/locales/types';

const chat_list: AreaTable<'chat_list'> = {
  search_label: "Buscar chats",
  section_pinned: "Fijados",
  section_today: "Hoy",
  section_yesterday: "Ayer",
  section_this_week: "Esta semana",
  section_this_month: "Este mes",
  section_older: "Anteriores",
  load_more: "Cargar más",
  no_results: "Sin resultados",
  untitled: "Sin título ({{id}})",
  unread: "{{count}} sin leer",
  pinned: "Fijado",
  all_folders: "Todas las carpetas ({{count}})",
  folder_empty: "No hay chats en esta carpeta",
  empty_title: "Aún no hay chats",
  empty_text: "Aquí aparecen tus chats con asistentes y personas.",
  load_failed: "No se pudieron cargar los chats.",
};

export default chat_list;
