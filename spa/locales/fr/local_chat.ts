import type { AreaTable } from '@/locales/types';

const local_chat: AreaTable<'local_chat'> = {
  title: "Discussion locale",
  not_found: "Modèle introuvable. Ouvrez Modèles locaux et choisissez-en un à installer.",
  not_installed: "Ce modèle n’est pas encore installé. Téléchargez-le depuis l’écran Modèles locaux.",
  unsupported: "L’IA locale ne fonctionne que dans l’application mobile. Ouvrez cette discussion sur iOS ou Android.",
  clear: "Effacer la conversation",
  clear_title: "Effacer cette conversation ?",
  clear_text: "Tous les messages avec {{name}} sont supprimés de cet appareil. Cette action est irréversible.",
  badge: "Local · Gratuit",
  loading_model: "Chargement du modèle…",
  empty_title: "Discuter avec {{name}}",
  empty_text: "Les réponses sont générées sur cet appareil, entièrement hors ligne. Le modèle est chargé en mémoire dès l’ouverture de la discussion.",
  placeholder: "Posez votre question…",
  send: "Envoyer",
  stop: "Arrêter",
  cut_off: "La réponse a atteint la longueur maximale.",
  continue: "Continuer",
  trimmed: "La conversation dépasse ce que le modèle peut prendre en compte : il ne voit plus les premiers messages.",
  eject: "Éjecter",
  eject_hint: "Décharger le modèle et libérer sa mémoire",
  regenerate: "Régénérer",
  speed: "{{speed}} jetons/s",
  errors: {
    generation_failed: "Échec de la génération",
    load_failed: "Échec du chargement du modèle",
    busy: "Une autre réponse est déjà en cours.",
    web: "L’inférence avec un modèle local n’est pas disponible sur le web. Utilisez l’application native.",
    no_desktop_runtime: "L’environnement de bureau n’est pas disponible : les modèles locaux nécessitent l’application de bureau.",
    not_installed: "Le modèle {{modelId}} n’est pas installé sur cet appareil.",
    not_ready: "Le serveur du modèle local n’a pas été prêt en 180 s ({{last}}).",
    not_running: "Le serveur du modèle local n’est pas démarré.",
    completion_failed: "La réponse locale a échoué (HTTP {{status}}).",
    completion_failed_with_text: "La réponse locale a échoué (HTTP {{status}}) : {{text}}.",
  },
};

export default local_chat;
