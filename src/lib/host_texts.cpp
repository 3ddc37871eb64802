/*
 * Maps a system locale to the host's own texts by its language part, from a fixed table of nine
 * languages, falling back to the first entry, English. The returned reference points into static
 * storage, so it stays valid for the whole program.
 */
#include "lib/host_texts.h"

#include <array>
#include <utility>

namespace quorble {

namespace {

// English must stay first: host_texts returns the front entry when no code matches.
constexpr std::array<std::pair<std::string_view, HostTexts>, 9> Texts{{
    {"en",
     {"Back to Quorble", "Close",
      "The page stopped unexpectedly and was reloaded.",
      "The page stopped again right after it was reloaded.",
      "Reload"}},
    {"zh",
     {"返回 Quorble", "关闭",
      "页面意外停止，已重新加载。",
      "页面在重新加载后立即再次停止。",
      "重新加载"}},
    {"hi",
     {"Quorble पर वापस जाएँ", "बंद करें",
      "पेज अचानक रुक गया था और फिर से लोड किया गया।",
      "फिर से लोड होते ही पेज दोबारा रुक गया।",
      "फिर से लोड करें"}},
    {"es",
     {"Volver a Quorble", "Cerrar",
      "La página se detuvo inesperadamente y se ha vuelto a cargar.",
      "La página se detuvo de nuevo justo después de volver a cargarse.",
      "Volver a cargar"}},
    {"fr",
     {"Retour à Quorble", "Fermer",
      "La page s’est arrêtée de manière inattendue et a été rechargée.",
      "La page s’est de nouveau arrêtée juste après son rechargement.",
      "Recharger"}},
    {"bn",
     {"Quorble-এ ফিরে যান", "বন্ধ করুন",
      "পেজটি হঠাৎ বন্ধ হয়ে গিয়েছিল এবং আবার লোড করা হয়েছে।",
      "আবার লোড করার সঙ্গে সঙ্গেই পেজটি আবার বন্ধ হয়ে গেছে।",
      "আবার লোড করুন"}},
    {"pt",
     {"Voltar ao Quorble", "Fechar",
      "A página parou inesperadamente e foi recarregada.",
      "A página parou de novo logo depois de ser recarregada.",
      "Recarregar"}},
    {"ru",
     {"Вернуться в Quorble", "Закрыть",
      "Страница неожиданно остановилась и была перезагружена.",
      "Страница снова остановилась сразу после перезагрузки.",
      "Перезагрузить"}},
    {"id",
     {"Kembali ke Quorble", "Tutup",
      "Halaman berhenti secara tak terduga dan telah dimuat ulang.",
      "Halaman berhenti lagi tepat setelah dimuat ulang.",
      "Muat ulang"}},
}};

}  // namespace

HostTexts const& host_texts(std::string_view locale) {
  // Cuts the locale at its first '_', '-', '.' or '@': "pt_BR.UTF-8" gives "pt", "zh-CN" gives
  // "zh". With no separator find_first_of yields npos, and substr then keeps the whole string, so
  // "C" stays "C".
  std::string_view const language = locale.substr(0, locale.find_first_of("_-.@"));
  for (auto const& [code, texts] : Texts) {
    // Matching is exact and case-sensitive, so "PT" or an empty locale finds nothing.
    if (language == code) return texts;
  }
  // "C", "POSIX" and any unlisted language end here with English.
  return Texts.front().second;
}

}  // namespace quorble
