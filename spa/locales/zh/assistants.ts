import type { AreaTable } from '../types';

const assistants: AreaTable<'assistants'> = {
  form_check_title: "请检查表单",
  form_enter_name: "请输入名称。",
  form_loading_networks: "正在加载网络…",
  form_select_network: "请选择神经网络。",
  form_select_model: "请选择模型。",
  form_invalid_max_tokens: "请输入有效的最大令牌数。",
  group_enter_name: "请输入分组名称。",
  quick_chat_unavailable_title: "快速聊天不可用",
  quick_chat_unavailable_body: "目前没有可用的模型。请尝试群聊流程。",
  quick_chat_fallback_title: "改用默认模型",
  quick_chat_fallback_body: "您保存的快速聊天模型不可用，将使用默认模型。",
};

export default assistants;
