import type { AreaTable } from '@/locales/types';

const errors: AreaTable<'errors'> = {
  bad_request: "Solicitud incorrecta",
  check_input_data: "Revisa los datos introducidos",
  forbidden: "Prohibido",
  no_permission: "No tienes permiso para realizar esta acción",
  not_found: "No encontrado",
  resource_not_found: "No se encontró el recurso solicitado",
  server_error: "Error del servidor",
  internal_server_error: "Se produjo un error interno del servidor",
  bad_gateway: "Puerta de enlace incorrecta",
  invalid_response: "El servidor recibió una respuesta no válida",
  service_unavailable: "Servicio no disponible",
  server_unavailable: "El servidor no puede atender tu solicitud en este momento",
  gateway_timeout: "Tiempo de espera de la puerta de enlace agotado",
  server_timeout: "El servidor no respondió a tiempo",
  something_went_wrong: "Algo salió mal",
  request_failed: "Se produjo un error al procesar tu solicitud",
  network_error: "Error de red",
  check_internet_connection: "Comprueba tu conexión a internet",
  request_error: "Error en la solicitud",
  try_again_later: "Inténtalo de nuevo más tarde",
};

export default errors;
