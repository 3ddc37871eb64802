import type { AreaTable } from '@/locales/types';

const update: AreaTable<'update'> = {
  available_title: "Atualização disponível",
  available_text: "A versão {{version}} está disponível. Baixar e reiniciar agora?",
  later: "Mais tarde",
  update_now: "Atualizar agora",
  downloading_title: "Atualizando o Quorble",
  downloading_text: "Baixando a nova versão. O aplicativo será reiniciado automaticamente quando estiver pronto.",
  progress: "Progresso do download",
  percent: "{{percent}}%",
  uptodate_title: "Você está atualizado",
  uptodate_text: "O Quorble {{version}} é a versão mais recente.",
  uptodate_text_unknown: "Você tem a versão mais recente do Quorble.",
  error_title: "Falha na atualização",
  error_unreachable: "Não foi possível acessar o servidor de atualizações. Verifique sua conexão com a internet e tente novamente.",
  error_details: "Detalhes",
  banner_text: "Uma nova versão ({{version}}) está disponível.",
  banner_text_unknown: "Uma nova versão está disponível.",
  banner_update: "Atualizar",
  check_for_updates: "Verificar atualizações",
  check_for_updates_subtitle: "Baixe e instale a versão mais recente para desktop",
};

export default update;
