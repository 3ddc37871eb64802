#include "download/resources.h"

namespace quorble::resources {

namespace {
Error unavailable(char const* name) {
  return fail(std::string(name) + ": not available in this version of the desktop host");
}
}  // namespace

Result<json> total_ram() { return unavailable("system_total_ram"); }
Result<json> free_disk(App&) { return unavailable("download_free_disk"); }
Result<json> installed_bytes(App&) { return unavailable("download_installed_bytes"); }

}  // namespace quorble::resources
