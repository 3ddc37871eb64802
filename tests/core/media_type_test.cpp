/*
 * Checks media_type_of. A known extension, matched in any case, decides the type. Otherwise the
 * leading bytes are matched against image signatures and HTML openings, and anything else is
 * application/octet-stream.
 */
#include "lib/media_type.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// media_type_of reads content as bytes, so each case's text is copied into a byte vector.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

struct Case {
  std::string_view path;
  std::string_view content;
  std::string_view expected;
};

// The sv suffix keeps the embedded zero bytes, where a plain literal would end the view.
constexpr std::string_view Png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv;

TEST(MediaType, ByExtensionThenByContent) {
  // The content cases show three things. A byte-order mark, leading whitespace and either case of
  // the doctype still read as HTML. A cut-short signature or opening reads as unknown. A RIFF
  // container counts as an image only when it carries the WEBP mark.
  std::vector<Case> const cases = {
      {"/index.html", "", "text/html"},
      {"/assets/index-abc123.js", "", "text/javascript"},
      {"/assets/worker.mjs", "", "text/javascript"},
      {"/assets/index.css", "", "text/css"},
      {"/locales/en.json", "", "application/json"},
      {"/assets/index.js.map", "", "application/json"},
      {"/logo.svg", "", "image/svg+xml"},
      {"/a.png", "", "image/png"},
      {"/a.jpg", "", "image/jpeg"},
      {"/a.jpeg", "", "image/jpeg"},
      {"/a.gif", "", "image/gif"},
      {"/a.webp", "", "image/webp"},
      {"/favicon.ico", "", "image/x-icon"},
      {"/f.woff", "", "font/woff"},
      {"/f.woff2", "", "font/woff2"},
      {"/f.ttf", "", "font/ttf"},
      {"/f.otf", "", "font/otf"},
      {"/s.mp3", "", "audio/mpeg"},
      {"/s.wav", "", "audio/wav"},
      {"/s.ogg", "", "audio/ogg"},
      {"/v.webm", "", "video/webm"},
      {"/v.mp4", "", "video/mp4"},
      {"/m.wasm", "", "application/wasm"},
      {"/robots.txt", "", "text/plain"},
      {"/manifest.webmanifest", "", "application/manifest+json"},
      {"/SHOUT.PNG", "", "image/png"},
      // A known extension is believed over the bytes.
      {"/not-really.js", Png, "text/javascript"},
      // Unknown or missing extensions: the first bytes decide.
      {"/assets/noext", Png, "image/png"},
      {"/a.bin", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"/a.bin", "GIF87a..", "image/gif"},
      {"/a.bin", "GIF89a..", "image/gif"},
      {"/a.bin", "RIFF\x10\0\0\0WEBPVP8 "sv, "image/webp"},
      {"/a.bin", "RIFF\x10\0\0\0WAVEfmt "sv, "application/octet-stream"},
      {"/page", "<!DOCTYPE html><html>", "text/html"},
      {"/page", "\xEF\xBB\xBF\n  <!doctype HTML>", "text/html"},
      {"/page", "<html><body>", "text/html"},
      {"/page", "<htm", "application/octet-stream"},
      {"/page", "plain words", "application/octet-stream"},
      {"/page", "", "application/octet-stream"},
      {"/page", std::string_view(Png).substr(0, 4), "application/octet-stream"},
      // Dots that do not start an extension.
      {"/.png", Png, "image/png"},
      {"/.hidden", "x", "application/octet-stream"},
      {"/v1.2/readme", "x", "application/octet-stream"},
      {"/archive.", "x", "application/octet-stream"},
  };
  // A dot inside a directory name or at the very end of the path gives no extension, so the
  // content decides.
  for (Case const& c : cases) {
    auto const content = bytes_of(c.content);
    EXPECT_EQ(quorble::media_type_of(c.path, content), c.expected)
        << c.path << " " << testing::PrintToString(c.content);
  }
}

}  // namespace
