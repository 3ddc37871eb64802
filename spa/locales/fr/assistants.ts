import type { AreaTable } from '../types';

const assistants: AreaTable<'assistants'> = {
  form_check_title: "Vérifiez le formulaire",
  form_enter_name: "Saisissez un nom.",
  form_loading_networks: "Chargement des réseaux…",
  form_select_network: "Sélectionnez un réseau neuronal.",
  form_select_model: "Sélectionnez un modèle.",
  form_invalid_max_tokens: "Saisissez un nombre maximal de jetons valide.",
  group_enter_name: "Saisissez un nom de groupe.",
  quick_chat_unavailable_title: "Discussion rapide indisponible",
  quick_chat_unavailable_body: "Aucun modèle n’est disponible pour le moment. Essayez la discussion de groupe.",
  quick_chat_fallback_title: "Passage à un modèle par défaut",
  quick_chat_fallback_body: "Votre modèle de Discussion rapide enregistré est indisponible. Un modèle par défaut est utilisé.",
};

export default assistants;
