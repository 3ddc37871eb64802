import type { AreaTable } from '@/locales/types';

const local_chat: AreaTable<'local_chat'> = {
  title: "Conversa local",
  not_found: "Modelo não encontrado. Abra Modelos locais e escolha um para instalar.",
  not_installed: "Este modelo ainda não está instalado. Baixe-o na tela Modelos locais.",
  unsupported: "A IA local funciona apenas no aplicativo móvel. Abra esta conversa no iOS ou Android.",
  clear: "Limpar conversa",
  clear_title: "Limpar esta conversa?",
  clear_text: "Todas as mensagens com {{name}} são removidas deste dispositivo. Não é possível desfazer.",
  badge: "Local · Grátis",
  loading_model: "Carregando modelo…",
  empty_title: "Converse com {{name}}",
  empty_text: "As respostas são geradas neste dispositivo, totalmente offline. O modelo é carregado na memória ao abrir a conversa.",
  placeholder: "Pergunte qualquer coisa…",
  send: "Enviar",
  stop: "Parar",
  cut_off: "A resposta atingiu o limite de tamanho.",
  continue: "Continuar",
  trimmed: "A conversa é mais longa do que o modelo consegue abranger: ele já não vê as primeiras mensagens.",
  eject: "Ejetar",
  eject_hint: "Descarregar o modelo e liberar a memória",
  regenerate: "Gerar novamente",
  speed: "{{speed}} tokens/s",
  errors: {
    generation_failed: "Falha ao gerar a resposta",
    load_failed: "Falha ao carregar o modelo",
    busy: "Outra resposta já está sendo gerada.",
    web: "A inferência com modelos locais não está disponível na web. Use o aplicativo nativo.",
    no_desktop_runtime: "O ambiente de desktop não está disponível: modelos locais exigem o aplicativo para desktop.",
    not_installed: "O modelo {{modelId}} não está instalado neste dispositivo.",
    not_ready: "O servidor do modelo local não ficou pronto em 180 s ({{last}}).",
    not_running: "O servidor do modelo local não está em execução.",
    completion_failed: "A resposta local falhou (HTTP {{status}}).",
    completion_failed_with_text: "A resposta local falhou (HTTP {{status}}): {{text}}.",
  },
};

export default local_chat;
