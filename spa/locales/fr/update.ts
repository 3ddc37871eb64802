import type { AreaTable } from '@/locales/types';

const update: AreaTable<'update'> = {
  available_title: "Mise à jour disponible",
  available_text: "La version {{version}} est disponible. Télécharger et redémarrer maintenant ?",
  later: "Plus tard",
  update_now: "Mettre à jour",
  downloading_title: "Mise à jour de Quorble",
  downloading_text: "Téléchargement de la nouvelle version. L'application redémarrera automatiquement dès qu'elle sera prête.",
  progress: "Progression du téléchargement",
  percent: "{{percent}} %",
  uptodate_title: "Vous êtes à jour",
  uptodate_text: "Quorble {{version}} est la dernière version.",
  uptodate_text_unknown: "Vous avez la dernière version de Quorble.",
  error_title: "Échec de la mise à jour",
  error_unreachable: "Impossible de joindre le serveur de mises à jour. Vérifiez votre connexion Internet et réessayez.",
  error_details: "Détails",
  banner_text: "Une nouvelle version ({{version}}) est disponible.",
  banner_text_unknown: "Une nouvelle version est disponible.",
  banner_update: "Mettre à jour",
  check_for_updates: "Rechercher des mises à jour",
  check_for_updates_subtitle: "Télécharger et installer la dernière version pour ordinateur",
};

export default update;
