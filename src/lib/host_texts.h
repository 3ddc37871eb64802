#pragma once
// The few texts the host itself shows (the page shows its own), in the nine
// languages of the client, chosen by the desktop's language.

#include <string_view>

namespace quorble {

struct HostTexts {
  std::string_view back_to_app;  // leaves a sign-in page for the app
  std::string_view close;
  std::string_view page_reloaded;   // the page's process ended and the app was loaded again
  std::string_view page_stopped_again;  // ... and ended again at once: the user decides
  std::string_view reload;
};

// `locale` as the system names it: "pt_BR.UTF-8", "zh-CN", "C". Unknown
// languages get English.
HostTexts const& host_texts(std::string_view locale);

}  // namespace quorble
