import type { AreaTable } from '@/locales/types';

const chat_list: AreaTable<'chat_list'> = {
  search_label: "Rechercher des discussions",
  section_pinned: "Épinglées",
  section_today: "Aujourd'hui",
  section_yesterday: "Hier",
  section_this_week: "Cette semaine",
  section_this_month: "Ce mois-ci",
  section_older: "Plus anciennes",
  load_more: "Charger plus",
  no_results: "Aucun résultat",
  untitled: "Sans titre ({{id}})",
  unread: "{{count}} non lus",
  pinned: "Épinglée",
  all_folders: "Tous les dossiers ({{count}})",
  folder_empty: "Aucune discussion dans ce dossier",
  empty_title: "Aucune discussion pour le moment",
  empty_text: "Vos discussions avec les assistants et les personnes apparaissent ici.",
  load_failed: "Les discussions n'ont pas pu être chargées.",
};

export default chat_list;
