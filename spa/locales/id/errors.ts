import type { AreaTable } from '@/locales/types';

const errors: AreaTable<'errors'> = {
  bad_request: "Permintaan Tidak Valid",
  check_input_data: "Periksa kembali data yang Anda masukkan",
  forbidden: "Dilarang",
  no_permission: "Anda tidak memiliki izin untuk melakukan tindakan ini",
  not_found: "Tidak Ditemukan",
  resource_not_found: "Sumber daya yang diminta tidak ditemukan",
  server_error: "Kesalahan Server",
  internal_server_error: "Terjadi kesalahan internal pada server",
  bad_gateway: "Gateway Bermasalah",
  invalid_response: "Server menerima respons yang tidak valid",
  service_unavailable: "Layanan Tidak Tersedia",
  server_unavailable: "Server untuk sementara tidak dapat menangani permintaan Anda",
  gateway_timeout: "Waktu Gateway Habis",
  server_timeout: "Server tidak merespons tepat waktu",
  something_went_wrong: "Terjadi kesalahan",
  request_failed: "Terjadi kesalahan saat memproses permintaan Anda",
  network_error: "Kesalahan Jaringan",
  check_internet_connection: "Periksa koneksi internet Anda",
  request_error: "Kesalahan Permintaan",
  try_again_later: "Silakan coba lagi nanti",
};

export default errors;
