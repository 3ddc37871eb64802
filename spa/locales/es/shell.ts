import type { AreaTable } from '@/locales/types';

const shell: AreaTable<'shell'> = {
  update_available: "Hay una nueva versión disponible.",
  reload: "Recargar",
  loading: "Cargando…",
  screen_not_available: "Esta pantalla aún no está disponible.",
  page_not_found: "Página no encontrada",
  nothing_at_address: "No hay nada en {{path}}.",
  back_to_start: "Volver al inicio",
  show_sidebar: "Mostrar barra lateral",
  hide_sidebar: "Ocultar barra lateral",
  show_panel: "Mostrar panel",
  hide_panel: "Ocultar panel",
  resize_sidebar: "Cambiar el ancho de la barra lateral",
  resize_panel: "Cambiar el ancho del panel",
  panel_empty: "Aún no hay nada que mostrar aquí.",
  new_chat: "Nuevo chat",
  navigation: "Navegación",
  notices: "Notificaciones",
  dismiss: "Cerrar",
  preferences: {
    language: "Idioma",
    theme: "Tema",
    theme_auto: "Sistema",
    theme_light: "Claro",
    theme_dark: "Oscuro",
  },
};

export default shell;
