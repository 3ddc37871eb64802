/*
 * Turns image bytes into a GdkPixbuf and strict Base64 text into bytes. Bytes that do not begin
 * with the PNG signature are refused before any loader is made. Base64 text is checked for length,
 * padding and alphabet first, so GLib's decoder only sees input that has passed those checks.
 */
#include "shell/gtk/image_data.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace quorble::shell::gtk {

namespace {

constexpr std::array<unsigned char, 8> PngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Base64 writes each 3 bytes as 4 characters, so a padded text's length is a multiple of 4: an
// 8-character text passes and a 6-character one fails.
constexpr std::size_t Base64QuantumChars = 4;

bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

Result<GObjectPtr<GdkPixbuf>> load_png(std::span<const unsigned char> bytes) {
  if (bytes.size() < PngSignature.size() || !std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin())) {
    return fail("not a PNG image");
  }
  GError* raw = nullptr;
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new_with_type("png", &raw));
  // Each GError is handed to its own owner at once, so raw is null again before the next call that
  // may set it.
  GErrorPtr const create_error(std::exchange(raw, nullptr));
  if (!loader) return fail(std::string("no PNG loader: ") + create_error->message);
  bool const written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw) != FALSE;
  GErrorPtr const write_error(std::exchange(raw, nullptr));
  // Close even after a failed write: an open loader complains when finalised.
  bool const closed = gdk_pixbuf_loader_close(loader.get(), &raw) != FALSE;
  GErrorPtr const close_error(std::exchange(raw, nullptr));
  if (!written) return fail(std::string("unreadable PNG image: ") + write_error->message);
  if (!closed) return fail(std::string("unreadable PNG image: ") + close_error->message);
  auto pixbuf = GObjectPtr<GdkPixbuf>::ref(gdk_pixbuf_loader_get_pixbuf(loader.get()));
  if (!pixbuf) return fail("unreadable PNG image");
  return pixbuf;
}

Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.empty() || text.size() % Base64QuantumChars != 0) return fail("invalid Base64 length");
  // Padding may only end the text: from the first '=' on there must be one or two '=' and nothing
  // else, so "ab=c" fails.
  auto const padding_start = text.find('=');
  if (padding_start != std::string_view::npos) {
    auto const padding = text.substr(padding_start);
    if (padding.size() > 2 || padding.find_first_not_of('=') != std::string_view::npos) {
      return fail("invalid Base64 padding");
    }
  }
  auto const body = text.substr(0, padding_start == std::string_view::npos ? text.size() : padding_start);
  if (!std::all_of(body.begin(), body.end(), is_base64_char)) return fail("invalid Base64 character");

  // g_base64_decode reads a NUL-terminated string, which a string_view does not guarantee.
  std::string const terminated(text);
  gsize length = 0;
  CHandle<guchar, g_free> decoded(g_base64_decode(terminated.c_str(), &length));
  return std::vector<std::uint8_t>(decoded.get(), decoded.get() + length);
}

}  // namespace quorble::shell::gtk
