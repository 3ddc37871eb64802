/*
 * Checks that host_texts picks the host's strings from a locale name, and that each listed
 * language has all five strings filled in.
 */
#include "lib/host_texts.h"

#include <gtest/gtest.h>

namespace quorble {
namespace {

TEST(HostTexts, FollowTheDesktopLanguageAndFallBackToEnglish) {
  struct Case {
    std::string_view locale;
    std::string_view back;
  };
  // Only the language code counts: territory, encoding and modifier are dropped, and an unknown,
  // empty or "C" locale gets the English texts.
  for (auto const& c : {Case{"pt_BR.UTF-8", "Voltar ao Quorble"}, Case{"zh-CN", "返回 Quorble"},
                        Case{"ru_RU", "Вернуться в Quorble"}, Case{"id", "Kembali ke Quorble"},
                        Case{"fr_CA.UTF-8@euro", "Retour à Quorble"}, Case{"C", "Back to Quorble"},
                        Case{"", "Back to Quorble"}, Case{"de_DE.UTF-8", "Back to Quorble"},
                        // A language code that only begins like a known one.
                        Case{"ens_XX", "Back to Quorble"}}) {
    EXPECT_EQ(host_texts(c.locale).back_to_app, c.back) << c.locale;
  }
}

TEST(HostTexts, AreThereInEveryLanguage) {
  for (std::string_view const code : {"en", "zh", "hi", "es", "fr", "bn", "pt", "ru", "id"}) {
    HostTexts const& texts = host_texts(code);
    for (std::string_view const text :
         {texts.back_to_app, texts.close, texts.page_reloaded, texts.page_stopped_again, texts.reload}) {
      EXPECT_FALSE(text.empty()) << code;
    }
    // A language whose reload notice equals the English one fails here.
    if (code != "en") EXPECT_NE(texts.page_reloaded, host_texts("en").page_reloaded) << code;
  }
}

}  // namespace
}  // namespace quorble
