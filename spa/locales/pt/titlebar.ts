import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Minimizar",
  maximize: "Maximizar",
  restore: "Restaurar",
  close: "Fechar",
  tray_title: "O Quorble continua em execução",
  tray_text: "Fechar a janela mantém o Quorble na bandeja, onde os downloads e os modelos locais continuam. Abra-o de novo pelo ícone da bandeja; saia pelo menu da bandeja.",
  tray_ok: "Entendi",
};

export default titlebar;
