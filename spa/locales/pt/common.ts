import type { AreaTable } from '@/locales/types';

const common: AreaTable<'common'> = {
  cancel: "Cancelar",
  close: "Fechar",
  back: "Voltar",
  retry: "Tentar novamente",
  ok: "OK",
  done: "Concluído",
  save: "Salvar",
  delete: "Excluir",
  more: "Mais",
  copy: "Copiar",
  copied: "Copiado",
  search: "Pesquisar",
  loading: "Carregando…",
  refresh: "Atualizar",
  sign_in: "Entrar",
  sign_out: "Sair",
  show_password: "Mostrar senha",
  hide_password: "Ocultar senha",
};

export default common;
