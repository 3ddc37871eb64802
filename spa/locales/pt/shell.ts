import type { AreaTable } from '@/locales/types';

const shell: AreaTable<'shell'> = {
  update_available: "Uma nova versão está disponível.",
  reload: "Recarregar",
  loading: "Carregando…",
  screen_not_available: "Esta tela ainda não está disponível.",
  page_not_found: "Página não encontrada",
  nothing_at_address: "Não há nada em {{path}}.",
  back_to_start: "Voltar ao início",
  show_sidebar: "Mostrar barra lateral",
  hide_sidebar: "Ocultar barra lateral",
  show_panel: "Mostrar painel",
  hide_panel: "Ocultar painel",
  resize_sidebar: "Redimensionar barra lateral",
  resize_panel: "Redimensionar painel",
  panel_empty: "Ainda não há nada para mostrar aqui.",
  new_chat: "Nova conversa",
  navigation: "Navegação",
  notices: "Notificações",
  dismiss: "Fechar",
  preferences: {
    language: "Idioma",
    theme: "Tema",
    theme_auto: "Sistema",
    theme_light: "Claro",
    theme_dark: "Escuro",
  },
};

export default shell;
