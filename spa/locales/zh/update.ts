import type { AreaTable } from '@/locales/types';

const update: AreaTable<'update'> = {
  available_title: "有可用更新",
  available_text: "版本 {{version}} 已发布。现在下载并重启吗？",
  later: "稍后",
  update_now: "立即更新",
  downloading_title: "正在更新 Quorble",
  downloading_text: "正在下载新版本。准备就绪后应用将自动重启。",
  progress: "下载进度",
  percent: "{{percent}}%",
  uptodate_title: "已是最新版本",
  uptodate_text: "Quorble {{version}} 是最新版本。",
  uptodate_text_unknown: "Quorble 已是最新版本。",
  error_title: "更新失败",
  error_unreachable: "无法连接到更新服务器。请检查网络连接后重试。",
  error_details: "详细信息",
  banner_text: "新版本（{{version}}）已发布。",
  banner_text_unknown: "有新版本可用。",
  banner_update: "更新",
  check_for_updates: "检查更新",
  check_for_updates_subtitle: "下载并安装最新的桌面版本",
};

export default update;
