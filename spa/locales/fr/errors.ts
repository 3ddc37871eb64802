import type { AreaTable } from '@/locales/types';

const errors: AreaTable<'errors'> = {
  bad_request: "Requête incorrecte",
  check_input_data: "Veuillez vérifier les données saisies",
  forbidden: "Accès interdit",
  no_permission: "Vous n'avez pas l'autorisation d'effectuer cette action",
  not_found: "Introuvable",
  resource_not_found: "La ressource demandée est introuvable",
  server_error: "Erreur du serveur",
  internal_server_error: "Une erreur interne du serveur s'est produite",
  bad_gateway: "Passerelle incorrecte",
  invalid_response: "Le serveur a reçu une réponse non valide",
  service_unavailable: "Service indisponible",
  server_unavailable: "Le serveur ne peut pas traiter votre demande pour le moment",
  gateway_timeout: "Délai de la passerelle dépassé",
  server_timeout: "Le serveur n'a pas répondu à temps",
  something_went_wrong: "Une erreur s'est produite",
  request_failed: "Une erreur s'est produite lors du traitement de votre demande",
  network_error: "Erreur réseau",
  check_internet_connection: "Veuillez vérifier votre connexion Internet",
  request_error: "Erreur de requête",
  try_again_later: "Veuillez réessayer plus tard",
};

export default errors;
