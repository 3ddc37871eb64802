import type { AreaTable } from '@/locales/types';

const local_chat: AreaTable<'local_chat'> = {
  title: "Obrolan lokal",
  not_found: "Model tidak ditemukan. Buka Model Lokal dan pilih satu untuk dipasang.",
  not_installed: "Model ini belum terpasang. Unduh dari layar Model Lokal.",
  unsupported: "AI lokal hanya berjalan di aplikasi seluler. Buka obrolan ini di iOS atau Android.",
  clear: "Hapus percakapan",
  clear_title: "Hapus percakapan ini?",
  clear_text: "Semua pesan dengan {{name}} dihapus dari perangkat ini. Tindakan ini tidak dapat dibatalkan.",
  badge: "Lokal · Gratis",
  loading_model: "Memuat model…",
  empty_title: "Mengobrol dengan {{name}}",
  empty_text: "Balasan dibuat di perangkat ini, sepenuhnya offline. Model dimuat ke memori saat obrolan dibuka.",
  placeholder: "Tanyakan apa saja…",
  send: "Kirim",
  stop: "Hentikan",
  cut_off: "Jawaban mencapai batas panjang.",
  continue: "Lanjutkan",
  trimmed: "Percakapan ini lebih panjang daripada yang dapat ditampung model: model tidak lagi melihat pesan-pesan paling awal.",
  eject: "Keluarkan",
  eject_hint: "Lepaskan model dan kosongkan memorinya",
  regenerate: "Buat ulang",
  speed: "{{speed}} token/dtk",
  errors: {
    generation_failed: "Gagal membuat balasan",
    load_failed: "Gagal memuat model",
    busy: "Balasan lain sedang dibuat.",
    web: "Inferensi model lokal tidak tersedia di web. Gunakan aplikasi native.",
    no_desktop_runtime: "Lingkungan desktop tidak tersedia: model lokal memerlukan aplikasi desktop.",
    not_installed: "Model {{modelId}} tidak terpasang di perangkat ini.",
    not_ready: "Server model lokal tidak siap dalam 180 dtk ({{last}}).",
    not_running: "Server model lokal tidak berjalan.",
    completion_failed: "Balasan lokal gagal (HTTP {{status}}).",
    completion_failed_with_text: "Balasan lokal gagal (HTTP {{status}}): {{text}}.",
  },
};

export default local_chat;
