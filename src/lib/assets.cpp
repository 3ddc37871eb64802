/*
 * Turns a request path from the web view into a decoded embedded file. serve strips a trailing
 * slash, percent-decodes, drops one leading slash and tries a short list of candidate names
 * through lookup, which adds back the "/" the table keys carry. load decompresses the first hit
 * and attaches the page policy to HTML files. Failures are logged before they are returned.
 */
#include "lib/assets.h"

#include <brotli/decode.h>

#include <array>

#include "lib/media_type.h"

namespace quorble::assets {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Each valid escape is decoded exactly once and invalid ones stay as they are. "%5B%zz" gives
// "[%zz", and "%255B" gives "%5B", not "[".
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int const high = hex_value(text[i + 1]);
      int const low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string page_security_policy(std::string_view service_origin) {
  std::string connect = "'self'";
  if (!service_origin.empty()) {
    std::string const origin(service_origin);
    connect += " " + origin;
    // A source of scheme http matches no WebSocket address: the service's sockets are named too.
    if (origin.starts_with("https://")) connect += " wss://" + origin.substr(8);
    if (origin.starts_with("http://")) connect += " ws://" + origin.substr(7);
  }
  connect += " http://127.0.0.1:* http://localhost:*";
  return "script-src 'self'; connect-src " + connect + "; object-src 'none'";
}

Result<std::vector<std::uint8_t>> decompress(AssetBlob const& blob) {
  // The buffer is sized from the stored decoded length. The decoder reads `decoded` as the space
  // available and sets it to what it wrote, so success also needs exactly blob.size bytes written.
  std::vector<std::uint8_t> out(blob.size);
  // The decoder wants somewhere to write even when there is nothing to write.
  std::uint8_t empty_sink = 0;
  std::size_t decoded = out.size();
  BrotliDecoderResult const result = BrotliDecoderDecompress(blob.compressed.size(), blob.compressed.data(), &decoded,
                                                             out.empty() ? &empty_sink : out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != blob.size) {
    return fail("asset data is corrupt (" + std::to_string(decoded) + " of " + std::to_string(blob.size) +
                " bytes decoded)");
  }
  return out;
}

std::optional<AssetEntry> AssetServer::find(std::string_view key) const {
  if (AssetEntry const* entry = find_asset_entry(table_, key)) return *entry;
  return std::nullopt;
}

AssetEntry const* AssetServer::lookup(std::string_view path) const {
  std::string key;
  key.reserve(path.size() + 1);
  key.push_back('/');
  key.append(path);
  return find_asset_entry(table_, key);
}

Result<Asset> AssetServer::load(AssetEntry const& entry) const {
  auto bytes = decompress(table_.blobs[entry.blob]);
  if (!bytes) {
    std::string message = "asset " + std::string(entry.key) + ": " + bytes.error().message;
    log_.error(log::TargetLib, message);
    return fail(std::move(message));
  }
  std::string media_type(media_type_of(entry.key, bytes.value()));
  std::string policy = media_type.starts_with("text/html") ? page_policy_ : std::string();
  return Asset{std::string(entry.key), std::move(bytes).value(), std::move(media_type), std::move(policy)};
}

Result<Asset> AssetServer::serve(std::string_view request_path) const {
  // The slash is trimmed before decoding, so an encoded "%2F" at the end stays part of the name. A
  // bare "/" becomes empty and maps to the client page.
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (path.empty()) {
    path = ClientPage;
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }

  // The client's router owns every address; these guesses follow how its
  // pages were written out, and the client page answers whatever is left.
  std::array const candidates{path, path + ".html", path + "/index.html", std::string(ClientPage)};
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (AssetEntry const* entry = lookup(candidates[i])) return load(*entry);
    if (i + 1 < candidates.size() && log_.enabled(log::Level::Debug)) {
      log_.debug(log::TargetLib, "asset " + candidates[i] + " not found, trying " + candidates[i + 1]);
    }
  }
  std::string message = "asset not found: " + path;
  log_.error(log::TargetLib, message);
  return fail(std::move(message));
}

Result<std::size_t> AssetServer::serve_every_key() const {
  std::size_t total = 0;
  for (AssetEntry const& entry : table_.entries) {
    // Each entry goes through serve rather than load, so its key takes the same decode and lookup
    // path a request would. Keys that share a blob are each decoded separately.
    auto asset = serve(entry.key);
    if (!asset) return asset.error();
    total += asset.value().bytes.size();
  }
  return total;
}

}  // namespace quorble::assets
