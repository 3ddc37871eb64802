import type { AreaTable } from '@/locales/types';

const common: AreaTable<'common'> = {
  cancel: "Annuler",
  close: "Fermer",
  back: "Retour",
  retry: "Réessayer",
  ok: "OK",
  done: "Terminé",
  save: "Enregistrer",
  delete: "Supprimer",
  more: "Plus",
  copy: "Copier",
  copied: "Copié",
  search: "Rechercher",
  loading: "Chargement…",
  refresh: "Actualiser",
  sign_in: "Se connecter",
  sign_out: "Se déconnecter",
  show_password: "Afficher le mot de passe",
  hide_password: "Masquer le mot de passe",
};

export default common;
