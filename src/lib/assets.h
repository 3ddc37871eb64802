#pragma once
// Answers the web view's requests under the host's scheme from the embedded
// table: any address the client's router knows, and a few it does not, end
// at some file, and at the client page when nothing else fits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/asset_table.h"
#include "lib/log.h"
#include "lib/result.h"

namespace quorble::assets {

// The web client's build, generated into the program.
AssetTable const& embedded_assets();

// The page every unknown address falls back to.
inline constexpr std::string_view ClientPage = "index.html";

struct Asset {
  std::string key;  // the table key that answered, with its leading "/"
  std::vector<std::uint8_t> bytes;
  std::string media_type;
  // The Content-Security-Policy header of an HTML page; empty for other files.
  std::string security_policy;
};

// The policy of the client's pages: scripts only from the app itself;
// connections only to the app, the service (`service_origin`, its event
// streams and sockets) and loopback, where the local model server listens;
// no plugins. A script injected into a page, or content the page shows, can
// then neither load code from elsewhere nor send what it reads elsewhere.
std::string page_security_policy(std::string_view service_origin);

Result<std::vector<std::uint8_t>> decompress(AssetBlob const& blob);

// "%5B" becomes "[" once; a "%" not followed by two hex digits stays.
std::string percent_decode(std::string_view text);

class AssetServer {
 public:
  AssetServer(AssetTable const& table, log::Logger& logger, std::string page_policy = {})
      : table_(table), log_(logger), page_policy_(std::move(page_policy)) {}

  // request_path is the path of the requested address, e.g. "/chat/index".
  [[nodiscard]] Result<Asset> serve(std::string_view request_path) const;

  // The entry stored under exactly this key ("/index.html"), still compressed.
  [[nodiscard]] std::optional<AssetEntry> find(std::string_view key) const;

  // Serves every key of the table once and answers the decoded bytes in
  // total; what a benchmark of start-up and page loads measures.
  [[nodiscard]] Result<std::size_t> serve_every_key() const;

  [[nodiscard]] AssetTable const& table() const { return table_; }

 private:
  [[nodiscard]] AssetEntry const* lookup(std::string_view path) const;
  [[nodiscard]] Result<Asset> load(AssetEntry const& entry) const;

  AssetTable const& table_;
  log::Logger& log_;
  std::string page_policy_;
};

}  // namespace quorble::assets
