import type { AreaTable } from '@/locales/types';

const update: AreaTable<'update'> = {
  available_title: "Pembaruan tersedia",
  available_text: "Versi {{version}} tersedia. Unduh dan mulai ulang sekarang?",
  later: "Nanti",
  update_now: "Perbarui sekarang",
  downloading_title: "Memperbarui Quorble",
  downloading_text: "Mengunduh versi baru. Aplikasi akan dimulai ulang secara otomatis setelah siap.",
  progress: "Kemajuan unduhan",
  percent: "{{percent}}%",
  uptodate_title: "Anda sudah memakai versi terbaru",
  uptodate_text: "Quorble {{version}} adalah versi terbaru.",
  uptodate_text_unknown: "Anda sudah memakai versi terbaru Quorble.",
  error_title: "Pembaruan gagal",
  error_unreachable: "Server pembaruan tidak dapat dijangkau. Periksa koneksi internet Anda dan coba lagi.",
  error_details: "Detail",
  banner_text: "Versi baru ({{version}}) tersedia.",
  banner_text_unknown: "Versi baru tersedia.",
  banner_update: "Perbarui",
  check_for_updates: "Periksa pembaruan",
  check_for_updates_subtitle: "Unduh & pasang versi desktop terbaru",
};

export default update;
