import type { AreaTable } from '@/locales/types';

const update: AreaTable<'update'> = {
  available_title: "Actualización disponible",
  available_text: "La versión {{version}} está disponible. ¿Descargar y reiniciar ahora?",
  later: "Más tarde",
  update_now: "Actualizar ahora",
  downloading_title: "Actualizando Quorble",
  downloading_text: "Descargando la nueva versión. La aplicación se reiniciará automáticamente cuando esté lista.",
  progress: "Progreso de la descarga",
  percent: "{{percent}} %",
  uptodate_title: "Ya tienes la última versión",
  uptodate_text: "Quorble {{version}} es la versión más reciente.",
  uptodate_text_unknown: "Tienes la versión más reciente de Quorble.",
  error_title: "No se pudo actualizar",
  error_unreachable: "No se pudo contactar con el servidor de actualizaciones. Comprueba tu conexión a internet e inténtalo de nuevo.",
  error_details: "Detalles",
  banner_text: "Hay una nueva versión ({{version}}) disponible.",
  banner_text_unknown: "Hay una nueva versión disponible.",
  banner_update: "Actualizar",
  check_for_updates: "Buscar actualizaciones",
  check_for_updates_subtitle: "Descarga e instala la última versión de escritorio",
};

export default update;
