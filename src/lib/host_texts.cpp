#include "lib/host_texts.h"

#include <array>
#include <utility>

namespace quorble {

namespace {

constexpr std::array<std::pair<std::string_view, HostTexts>, 9> Texts{{
    {"en", {"Back to Quorble", "Close"}},
    {"zh", {"返回 Quorble", "关闭"}},
    {"hi", {"Quorble पर वापस जाएँ", "बंद करें"}},
    {"es", {"Volver a Quorble", "Cerrar"}},
    {"fr", {"Retour à Quorble", "Fermer"}},
    {"bn", {"Quorble-এ ফিরে যান", "বন্ধ করুন"}},
    {"pt", {"Voltar ao Quorble", "Fechar"}},
    {"ru", {"Вернуться в Quorble", "Закрыть"}},
    {"id", {"Kembali ke Quorble", "Tutup"}},
}};

}  // namespace

HostTexts const& host_texts(std::string_view locale) {
  std::string_view const language = locale.substr(0, locale.find_first_of("_-.@"));
  for (auto const& [code, texts] : Texts) {
    if (language == code) return texts;
  }
  return Texts.front().second;
}

}  // namespace quorble
