#include "download/downloader.h"

namespace quorble::download {

namespace {
Error unavailable(char const* name) {
  return fail(std::string(name) + ": not available in this version of the desktop host");
}
}  // namespace

Result<json> start(App&, json const&) { return unavailable("download_start"); }
Result<json> pause(App&, json const&) { return unavailable("download_pause"); }
Result<json> cancel(App&, json const&) { return unavailable("download_cancel"); }
Result<json> remove(App&, json const&) { return unavailable("download_remove"); }
Result<json> status(App&, json const&) { return unavailable("download_status"); }

}  // namespace quorble::download
