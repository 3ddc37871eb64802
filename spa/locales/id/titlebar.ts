import type { AreaTable } from '@/locales/types';

const titlebar: AreaTable<'titlebar'> = {
  minimize: "Perkecil",
  maximize: "Perbesar",
  restore: "Pulihkan",
  close: "Tutup",
  tray_title: "Quorble tetap berjalan",
  tray_text: "Menutup jendela membuat Quorble tetap di baki sistem, tempat unduhan dan model lokal terus berjalan. Buka lagi dari ikon baki; keluar dari menu baki.",
  tray_ok: "Mengerti",
};

export default titlebar;
