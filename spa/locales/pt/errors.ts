import type { AreaTable } from '@/locales/types';

const errors: AreaTable<'errors'> = {
  bad_request: "Solicitação inválida",
  check_input_data: "Verifique os dados informados",
  forbidden: "Proibido",
  no_permission: "Você não tem permissão para realizar esta ação",
  not_found: "Não encontrado",
  resource_not_found: "O recurso solicitado não foi encontrado",
  server_error: "Erro do servidor",
  internal_server_error: "Ocorreu um erro interno no servidor",
  bad_gateway: "Gateway inválido",
  invalid_response: "O servidor recebeu uma resposta inválida",
  service_unavailable: "Serviço indisponível",
  server_unavailable: "O servidor não consegue atender sua solicitação no momento",
  gateway_timeout: "Tempo limite do gateway esgotado",
  server_timeout: "O servidor não respondeu a tempo",
  something_went_wrong: "Algo deu errado",
  request_failed: "Ocorreu um erro ao processar sua solicitação",
  network_error: "Erro de rede",
  check_internet_connection: "Verifique sua conexão com a internet",
  request_error: "Erro na solicitação",
  try_again_later: "Tente novamente mais tarde",
};

export default errors;
