import type { AreaTable } from '@/locales/types';

const message_text: AreaTable<'message_text'> = {
  copy_code: "Salin kode",
  sources: "Sumber",
  footnotes: "Catatan kaki",
  too_complex: "Pesan ini terlalu rumit untuk diformat.",
  show_as_text: "Tampilkan sebagai teks",
  load_image: "Muat gambar",
};

export default message_text;
