import type { AreaTable } from '@/locales/types';

const chat_list: AreaTable<'chat_list'> = {
  search_label: "搜索聊天",
  section_pinned: "已置顶",
  section_today: "今天",
  section_yesterday: "昨天",
  section_this_week: "本周",
  section_this_month: "本月",
  section_older: "更早",
  load_more: "加载更多",
  no_results: "没有结果",
  untitled: "未命名（{{id}}）",
  unread: "{{count}} 条未读",
  pinned: "已置顶",
  all_folders: "全部文件夹（{{count}}）",
  folder_empty: "此文件夹中没有聊天",
  empty_title: "还没有聊天",
  empty_text: "你与助手和他人的聊天会显示在这里。",
  load_failed: "无法加载聊天。",
};

export default chat_list;
