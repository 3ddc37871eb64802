import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "छोटा करें",
  maximize: "बड़ा करें",
  restore: "पहले जैसा करें",
  close: "बंद करें",
};

export default titlebar;
