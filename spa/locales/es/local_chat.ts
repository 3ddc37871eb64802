import type { AreaTable } from '@/locales/types';

const local_chat: AreaTable<'local_chat'> = {
  title: "Chat local",
  not_found: "Modelo no encontrado. Abre Modelos locales y elige uno para instalar.",
  not_installed: "Este modelo aún no está instalado. Descárgalo desde la pantalla Modelos locales.",
  unsupported: "La IA local solo funciona en la aplicación móvil. Abre este chat en iOS o Android.",
  clear: "Borrar conversación",
  clear_title: "¿Borrar esta conversación?",
  clear_text: "Todos los mensajes con {{name}} se eliminan de este dispositivo. No se puede deshacer.",
  badge: "Local · Gratis",
  loading_model: "Cargando modelo…",
  empty_title: "Chatea con {{name}}",
  empty_text: "Las respuestas se generan en este dispositivo, totalmente sin conexión. El modelo se carga en memoria al abrir el chat.",
  placeholder: "Pregunta lo que quieras…",
  send: "Enviar",
  stop: "Detener",
  cut_off: "La respuesta alcanzó el límite de longitud.",
  continue: "Continuar",
  trimmed: "La conversación es más larga de lo que el modelo puede abarcar: ya no ve los primeros mensajes.",
  eject: "Expulsar",
  eject_hint: "Descargar el modelo de la memoria y liberarla",
  regenerate: "Regenerar",
  speed: "{{speed}} tokens/s",
  errors: {
    generation_failed: "Error al generar la respuesta",
    load_failed: "No se pudo cargar el modelo",
    busy: "Ya se está generando otra respuesta.",
    web: "La inferencia con modelos locales no está disponible en la web. Usa la aplicación nativa.",
    no_desktop_runtime: "El entorno de escritorio no está disponible: los modelos locales requieren la aplicación de escritorio.",
    not_installed: "El modelo {{modelId}} no está instalado en este dispositivo.",
    not_ready: "El servidor del modelo local no estuvo listo en 180 s ({{last}}).",
    not_running: "El servidor del modelo local no está en ejecución.",
    completion_failed: "La respuesta local falló (HTTP {{status}}).",
    completion_failed_with_text: "La respuesta local falló (HTTP {{status}}): {{text}}.",
  },
};

export default local_chat;
