import type { AreaTable } from '@/locales/types';

const local_chat: AreaTable<'local_chat'> = {
  title: "本地对话",
  not_found: "未找到模型。请打开“本地模型”并选择一个进行安装。",
  not_installed: "此模型尚未安装。请在“本地模型”页面下载。",
  unsupported: "本地 AI 仅在移动应用中运行。请在 iOS 或 Android 上打开此对话。",
  clear: "清空对话",
  clear_title: "清空此对话？",
  clear_text: "与 {{name}} 的所有消息都将从此设备中删除，且无法撤销。",
  badge: "本地 · 免费",
  loading_model: "正在加载模型…",
  empty_title: "与 {{name}} 对话",
  empty_text: "回复在此设备上生成，完全离线。打开聊天时即会将模型载入内存。",
  placeholder: "随便问点什么…",
  send: "发送",
  stop: "停止",
  cut_off: "回答已达到长度上限。",
  continue: "继续",
  trimmed: "对话已超出模型可容纳的长度：模型不再看到最早的消息。",
  eject: "卸载",
  eject_hint: "卸载模型并释放内存",
  regenerate: "重新生成",
  speed: "{{speed}} 词元/秒",
  errors: {
    generation_failed: "生成失败",
    load_failed: "加载模型失败",
    busy: "另一个回复正在生成中。",
    web: "网页版不支持本地模型推理。请使用原生应用。",
    no_desktop_runtime: "桌面运行环境不可用：本地模型需要桌面应用。",
    not_installed: "此设备上未安装模型 {{modelId}}。",
    not_ready: "本地模型服务器在 180 秒内未就绪（{{last}}）。",
    not_running: "本地模型服务器未运行。",
    completion_failed: "本地回复失败（HTTP {{status}}）。",
    completion_failed_with_text: "本地回复失败（HTTP {{status}}）：{{text}}。",
  },
};

export default local_chat;
