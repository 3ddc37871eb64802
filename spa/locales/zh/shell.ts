import type { AreaTable } from '@/locales/types';

const shell: AreaTable<'shell'> = {
  update_available: "有新版本可用。",
  reload: "重新加载",
  loading: "加载中…",
  screen_not_available: "此页面暂不可用。",
  page_not_found: "页面未找到",
  nothing_at_address: "{{path}} 处没有任何内容。",
  back_to_start: "返回首页",
  show_sidebar: "显示侧边栏",
  hide_sidebar: "隐藏侧边栏",
  show_panel: "显示面板",
  hide_panel: "隐藏面板",
  resize_sidebar: "调整侧边栏宽度",
  resize_panel: "调整面板宽度",
  panel_empty: "这里暂时没有内容。",
  new_chat: "新建聊天",
  navigation: "导航",
  notices: "通知",
  dismiss: "关闭",
  preferences: {
    language: "语言",
    theme: "主题",
    theme_auto: "跟随系统",
    theme_light: "浅色",
    theme_dark: "深色",
  },
};

export default shell;
