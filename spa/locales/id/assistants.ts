import type { AreaTable } from '../types';

const assistants: AreaTable<'assistants'> = {
  form_check_title: "Periksa formulir",
  form_enter_name: "Masukkan nama.",
  form_loading_networks: "Memuat jaringan…",
  form_select_network: "Pilih jaringan neural.",
  form_select_model: "Pilih model.",
  form_invalid_max_tokens: "Masukkan nilai token maksimum yang valid.",
  group_enter_name: "Masukkan nama grup.",
  quick_chat_unavailable_title: "Obrolan cepat tidak tersedia",
  quick_chat_unavailable_body: "Tidak ada model yang tersedia saat ini. Coba alur obrolan grup.",
  quick_chat_fallback_title: "Beralih ke model bawaan",
  quick_chat_fallback_body: "Model Obrolan cepat yang Anda simpan tidak tersedia. Menggunakan model bawaan.",
};

export default assistants;
