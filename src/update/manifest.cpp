/*
 * Turns the update manifest's JSON text into an Update for one platform: the top-level version,
 * notes and pub_date, then the url, signature and optional size of that platform's entry. The
 * version must parse with parse_version, yet the text is stored as the manifest spells it. Every
 * failure is an Error whose message starts with "invalid update manifest: ", built by invalid().
 * The platform key is fixed at build time from the operating system and processor macros.
 */
#include "update/manifest.h"

#include "lib/command_args.h"
#include "update/version.h"

namespace quorble::update {

namespace {

#if defined(__linux__)
// Only one branch defines Os; on an unlisted system the #error stops the build, so
// current_platform() always has a name.
constexpr std::string_view Os = "linux";
#elif defined(_WIN32)
constexpr std::string_view Os = "windows";
#elif defined(__APPLE__)
constexpr std::string_view Os = "darwin";
#else
#error "no update platform name for this operating system"
#endif

#if defined(__x86_64__) || defined(_M_X64)
constexpr std::string_view Arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr std::string_view Arch = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr std::string_view Arch = "i686";
#elif defined(__arm__)
constexpr std::string_view Arch = "armv7";
#else
#error "no update platform name for this processor"
#endif

// Example: a document without "platforms" gives "invalid update manifest: missing platforms".
Error invalid(std::string const& why) { return fail("invalid update manifest: " + why); }

// A member that must be a non-empty string; `where` names the object it
// belongs to when that is not the manifest itself.
Result<std::string> required_text(json const& object, char const* key, std::string const& where) {
  // A null member counts as missing; with where " of platform linux-x86_64" a missing url reads
  // "missing url of platform linux-x86_64".
  auto const found = object.find(key);
  if (found == object.end() || found->is_null()) return invalid("missing " + std::string(key) + where);
  if (!found->is_string()) return invalid(std::string(key) + where + " is not a string");
  auto const& text = found->get_ref<std::string const&>();
  if (text.empty()) return invalid(std::string(key) + where + " is empty");
  return text;
}

// Absent or null yields an empty string, which Update treats as no value; an empty string in the
// manifest is accepted as well.
Result<std::string> optional_text(json const& object, char const* key) {
  auto const found = object.find(key);
  if (found == object.end() || found->is_null()) return std::string();
  if (!found->is_string()) return invalid(std::string(key) + " is not a string");
  return found->get<std::string>();
}

}  // namespace

std::string_view current_platform() {
  // Built once on the first call; the static keeps the returned view valid for the rest of the
  // program.
  static std::string const name = std::string(Os) + "-" + std::string(Arch);
  return name;
}

Result<Update> read_manifest(std::string_view text, std::string_view platform) {
  // Parsing without exceptions turns malformed text into a discarded value, which the next line
  // checks.
  json const doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return invalid("not JSON");
  if (!doc.is_object()) return invalid("not a JSON object");

  Update update;
  auto version = required_text(doc, "version", "");
  if (!version) return version.error();
  if (auto parsed = parse_version(version.value()); !parsed) return invalid("version " + parsed.error().message);
  update.version = std::move(version).value();

  auto notes = optional_text(doc, "notes");
  if (!notes) return notes.error();
  update.notes = std::move(notes).value();
  auto pub_date = optional_text(doc, "pub_date");
  if (!pub_date) return pub_date.error();
  update.pub_date = std::move(pub_date).value();

  auto const platforms = doc.find("platforms");
  if (platforms == doc.end() || platforms->is_null()) return invalid("missing platforms");
  if (!platforms->is_object()) return invalid("platforms is not an object");
  std::string const name(platform);
  // An exact key match; entries of other platforms are never looked at.
  auto const entry = platforms->find(name);
  if (entry == platforms->end()) return invalid("no entry for platform " + name);
  if (!entry->is_object()) return invalid("the entry for platform " + name + " is not an object");
  std::string const where = " of platform " + name;
  auto url = required_text(*entry, "url", where);
  if (!url) return url.error();
  update.url = std::move(url).value();
  auto signature = required_text(*entry, "signature", where);
  if (!signature) return signature.error();
  update.signature = std::move(signature).value();
  // is_number_unsigned is false for negative and fractional numbers, so those fail; a null size is
  // treated as no size.
  if (auto const size = entry->find("size"); size != entry->end() && !size->is_null()) {
    if (!size->is_number_unsigned()) return invalid("size" + where + " is not a byte count");
    update.size = size->get<std::uint64_t>();
  }
  return update;
}

}  // namespace quorble::update
