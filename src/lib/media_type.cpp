/*
 * Picks the media type for a served file: first from the extension of its last path segment
 * through a fixed table, then, only if that gives nothing, by sniffing the first bytes for PNG,
 * JPEG, GIF, WebP or HTML, and finally application/octet-stream. Returned views point into static
 * strings, so they remain valid after the path or content buffer goes away.
 */
#include "lib/media_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quorble {
namespace {

struct ExtensionType {
  std::string_view extension;  // lower case, without the dot
  std::string_view type;
};

// Lookup is a linear scan for an exact match, so order carries no meaning, and only the first
// entry for a repeated extension would count.
constexpr std::array ExtensionTypes{
    ExtensionType{"css", "text/css"},
    ExtensionType{"gif", "image/gif"},
    ExtensionType{"htm", "text/html"},
    ExtensionType{"html", "text/html"},
    ExtensionType{"ico", "image/x-icon"},
    ExtensionType{"jpeg", "image/jpeg"},
    ExtensionType{"jpg", "image/jpeg"},
    ExtensionType{"js", "text/javascript"},
    ExtensionType{"json", "application/json"},
    // Source maps are JSON; the web view's inspector fetches them as such.
    ExtensionType{"map", "application/json"},
    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"mp3", "audio/mpeg"},
    ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"ogg", "audio/ogg"},
    ExtensionType{"otf", "font/otf"},
    ExtensionType{"png", "image/png"},
    ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"ttf", "font/ttf"},
    ExtensionType{"txt", "text/plain"},
    // Streaming WebAssembly compilation refuses a response of any other type.
    ExtensionType{"wasm", "application/wasm"},
    ExtensionType{"wav", "audio/wav"},
    ExtensionType{"webm", "video/webm"},
    ExtensionType{"webmanifest", "application/manifest+json"},
    ExtensionType{"webp", "image/webp"},
    ExtensionType{"woff", "font/woff"},
    ExtensionType{"woff2", "font/woff2"},
};

// magic is compared as raw bytes starting at offset at; content shorter than at plus the magic's
// length never matches.
bool starts_with(std::span<std::uint8_t const> content, std::string_view magic, std::size_t at = 0) {
  return content.size() >= at + magic.size() &&
         std::equal(magic.begin(), magic.end(), content.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char m, std::uint8_t c) { return static_cast<std::uint8_t>(m) == c; });
}

// text must be lower case, since only the content side is folded.
bool starts_with_ignoring_case(std::span<std::uint8_t const> content, std::size_t at, std::string_view text) {
  if (content.size() < at + text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(content[at + i]) != text[i]) return false;
  }
  return true;
}

bool looks_like_html(std::span<std::uint8_t const> content) {
  constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
  // A UTF-8 byte-order mark and leading whitespace are skipped, so a BOM followed by "  <HTML>"
  // counts as HTML.
  std::size_t at = starts_with(content, utf8_bom) ? utf8_bom.size() : 0;
  while (at < content.size() && std::isspace(content[at])) ++at;
  // Only a doctype or an html tag counts; a file starting with <head> or a comment falls to
  // OctetStream.
  return starts_with_ignoring_case(content, at, "<!doctype html") || starts_with_ignoring_case(content, at, "<html");
}

}  // namespace

std::string_view media_type_of_extension(std::string_view path) {
  // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  std::string_view const name = path.substr(path.rfind('/') + 1);
  std::size_t const dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string_view::npos || dot == 0) return {};
  // Only the last dot counts: "a/B.Tar.GZ" gives "GZ", lowered to "gz"; "archive." gives an empty
  // extension, which matches no entry.
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto const* found = std::find_if(ExtensionTypes.begin(), ExtensionTypes.end(),
                                   [&](ExtensionType const& e) { return e.extension == extension; });
  return found == ExtensionTypes.end() ? std::string_view{} : found->type;
}

std::string_view media_type_of_content(std::span<std::uint8_t const> content) {
  if (starts_with(content, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (starts_with(content, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with(content, "GIF87a") || starts_with(content, "GIF89a")) return "image/gif";
  // WebP is a RIFF container: "RIFF" at offset 0, a four-byte size, then "WEBP" at offset 8.
  if (starts_with(content, "RIFF") && starts_with(content, "WEBP", 8)) return "image/webp";
  if (looks_like_html(content)) return "text/html";
  return OctetStream;
}

std::string_view media_type_of(std::string_view path, std::span<std::uint8_t const> content) {
  std::string_view const by_extension = media_type_of_extension(path);
  // A known extension wins even when the content disagrees: "page.txt" holding HTML is served as
  // text/plain.
  return by_extension.empty() ? media_type_of_content(content) : by_extension;
}

}  // namespace quorble
