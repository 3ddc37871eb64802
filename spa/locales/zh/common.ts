import type { AreaTable } from '@/locales/types';

const common: AreaTable<'common'> = {
  cancel: "取消",
  close: "关闭",
  back: "返回",
  retry: "重试",
  ok: "确定",
  done: "完成",
  save: "保存",
  delete: "删除",
  more: "更多",
  copy: "复制",
  copied: "已复制",
  search: "搜索",
  loading: "加载中…",
  refresh: "刷新",
  sign_in: "登录",
  sign_out: "退出登录",
  show_password: "显示密码",
  hide_password: "隐藏密码",
};

export default common;
