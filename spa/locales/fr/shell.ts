import type { AreaTable } from '@/locales/types';

const shell: AreaTable<'shell'> = {
  update_available: "Une nouvelle version est disponible.",
  reload: "Recharger",
  loading: "Chargement…",
  screen_not_available: "Cet écran n'est pas encore disponible.",
  page_not_found: "Page introuvable",
  nothing_at_address: "Il n'y a rien à l'adresse {{path}}.",
  back_to_start: "Retour à l'accueil",
  show_sidebar: "Afficher la barre latérale",
  hide_sidebar: "Masquer la barre latérale",
  show_panel: "Afficher le panneau",
  hide_panel: "Masquer le panneau",
  resize_sidebar: "Redimensionner la barre latérale",
  resize_panel: "Redimensionner le panneau",
  panel_empty: "Rien à afficher ici pour l'instant.",
  new_chat: "Nouvelle discussion",
  navigation: "Navigation",
  notices: "Notifications",
  dismiss: "Fermer",
  preferences: {
    language: "Langue",
    theme: "Thème",
    theme_auto: "Système",
    theme_light: "Clair",
    theme_dark: "Sombre",
  },
};

export default shell;
