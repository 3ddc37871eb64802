import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "最小化",
  maximize: "最大化",
  restore: "还原",
  close: "关闭",
  tray_title: "Quorble 仍在运行",
  tray_text: "关闭窗口后 Quorble 会留在托盘中，下载和本地模型会继续运行。可从托盘图标重新打开，从托盘菜单退出。",
  tray_ok: "知道了",
};

export default titlebar;
