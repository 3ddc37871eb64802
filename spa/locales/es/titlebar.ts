import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Minimizar",
  maximize: "Maximizar",
  restore: "Restaurar",
  close: "Cerrar",
  tray_title: "Quorble sigue en marcha",
  tray_text: "Al cerrar la ventana, Quorble sigue en la bandeja, donde continúan las descargas y los modelos locales. Ábrelo de nuevo desde el icono de la bandeja; ciérralo desde su menú.",
  tray_ok: "Entendido",
};

export default titlebar;
