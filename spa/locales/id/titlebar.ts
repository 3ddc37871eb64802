import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Perkecil",
  maximize: "Perbesar",
  restore: "Pulihkan",
  close: "Tutup",
};

export default titlebar;
