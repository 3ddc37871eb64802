import type { AreaTable } from '@/locales/types';

const shell: AreaTable<'shell'> = {
  update_available: "Versi baru tersedia.",
  reload: "Muat ulang",
  loading: "Memuat…",
  screen_not_available: "Layar ini belum tersedia.",
  page_not_found: "Halaman tidak ditemukan",
  nothing_at_address: "Tidak ada apa pun di {{path}}.",
  back_to_start: "Kembali ke awal",
  show_sidebar: "Tampilkan bilah samping",
  hide_sidebar: "Sembunyikan bilah samping",
  show_panel: "Tampilkan panel",
  hide_panel: "Sembunyikan panel",
  resize_sidebar: "Ubah lebar bilah samping",
  resize_panel: "Ubah lebar panel",
  panel_empty: "Belum ada yang bisa ditampilkan di sini.",
  new_chat: "Obrolan baru",
  navigation: "Navigasi",
  notices: "Notifikasi",
  dismiss: "Tutup",
  preferences: {
    language: "Bahasa",
    theme: "Tema",
    theme_auto: "Sistem",
    theme_light: "Terang",
    theme_dark: "Gelap",
  },
};

export default shell;
