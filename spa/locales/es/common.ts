import type { AreaTable } from '@/locales/types';

const common: AreaTable<'common'> = {
  cancel: "Cancelar",
  close: "Cerrar",
  back: "Atrás",
  retry: "Reintentar",
  ok: "Aceptar",
  done: "Listo",
  save: "Guardar",
  delete: "Eliminar",
  more: "Más",
  copy: "Copiar",
  copied: "Copiado",
  search: "Buscar",
  loading: "Cargando…",
  refresh: "Actualizar",
  sign_in: "Iniciar sesión",
  sign_out: "Cerrar sesión",
  show_password: "Mostrar contraseña",
  hide_password: "Ocultar contraseña",
};

export default common;
