import type { AreaTable } from '@/locales/types';

const common: AreaTable<'common'> = {
  cancel: "Batal",
  close: "Tutup",
  back: "Kembali",
  retry: "Coba lagi",
  ok: "OK",
  done: "Selesai",
  save: "Simpan",
  delete: "Hapus",
  more: "Lainnya",
  copy: "Salin",
  copied: "Disalin",
  search: "Cari",
  loading: "Memuat…",
  refresh: "Muat ulang",
  sign_in: "Masuk",
  sign_out: "Keluar",
  show_password: "Tampilkan kata sandi",
  hide_password: "Sembunyikan kata sandi",
};

export default common;
