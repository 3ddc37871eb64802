// pack_assets --dist DIR --routes DIR --out FILE.cpp [--symbol NAME]
//
// Compiles the web client's production build into a C++ source file: every
// file under DIR keyed by its path ("/assets/app.js"), plus a key for every
// address the client's router answers, all of which hold the client page.
// Files are Brotli-compressed here so that the program carries and the host
// decodes the smallest form; equal files are stored once.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "lib/asset_table.h"
#include "lib/result.h"

namespace fs = std::filesystem;
using quorble::fail;
using quorble::Result;
using quorble::Unit;
using Bytes = std::string;

namespace {

constexpr std::string_view DefaultSymbol = "embedded_assets";
constexpr std::string_view ClientPageKey = "/index.html";
constexpr std::string_view RouteKeySuffix = ".html";
constexpr std::string_view LayoutStem = "_layout";
// Route modules; anything else under the routes folder (styles, notes) is not a page.
constexpr std::string_view RouteExtensions[] = {".tsx", ".ts", ".jsx", ".js"};
// The largest window a standard Brotli stream may use; the "large window"
// extension would need a decoder switched into a non-standard mode.
constexpr int BrotliWindowBits = BROTLI_MAX_WINDOW_BITS;
// Bytes of a blob written on one line of the generated source.
constexpr std::size_t BytesPerLine = 64;

struct Options {
  fs::path dist;
  fs::path routes;
  fs::path out;
  std::string symbol{DefaultSymbol};
};

constexpr std::string_view Usage = "usage: pack_assets --dist DIR --routes DIR --out FILE.cpp [--symbol NAME]";

bool is_identifier(std::string_view s) {
  auto const start = [](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto const rest = [&](char c) { return start(c) || (c >= '0' && c <= '9'); };
  return !s.empty() && start(s.front()) && std::all_of(s.begin() + 1, s.end(), rest);
}

Result<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view const flag = argv[i];
    if (i + 1 >= argc) return fail("missing value after " + std::string(flag));
    std::string_view const value = argv[++i];
    if (flag == "--dist") {
      options.dist = value;
    } else if (flag == "--routes") {
      options.routes = value;
    } else if (flag == "--out") {
      options.out = value;
    } else if (flag == "--symbol") {
      options.symbol = value;
    } else {
      return fail("unknown option " + std::string(flag));
    }
  }
  if (options.dist.empty() || options.routes.empty() || options.out.empty()) return fail("missing option");
  if (!is_identifier(options.symbol)) return fail("--symbol must be a C++ identifier: " + options.symbol);
  return options;
}

Result<Bytes> read_file(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot read " + path.string());
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("cannot read " + path.string());
  return bytes;
}

// Regular files under root, as paths relative to it.
Result<std::vector<fs::path>> files_under(fs::path const& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return fail("not a directory: " + root.string());
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(root));
  }
  if (ec) return fail("cannot list " + root.string() + ": " + ec.message());
  return files;
}

bool is_group(std::string const& segment) {
  return segment.size() >= 2 && segment.front() == '(' && segment.back() == ')';
}

bool is_route_module(fs::path const& file) {
  std::string const extension = file.extension().string();
  return file.stem() != LayoutStem &&
         std::find(std::begin(RouteExtensions), std::end(RouteExtensions), extension) != std::end(RouteExtensions);
}

// "(main)/(tabs)/index.tsx" is reachable as "/(main)/(tabs)/index.html" and
// under every address that leaves out some of its groups, since groups only
// organise files and never appear in the client's own links.
void add_route_keys(fs::path const& route, std::set<std::string>& keys) {
  std::vector<std::string> segments;
  for (auto const& part : route.parent_path()) segments.push_back(part.generic_string());
  segments.push_back(route.stem().generic_string());

  std::vector<std::size_t> groups;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    if (is_group(segments[i])) groups.push_back(i);
  }
  std::size_t const combinations = std::size_t{1} << groups.size();
  for (std::size_t dropped = 0; dropped < combinations; ++dropped) {
    std::vector<bool> keep(segments.size(), true);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (dropped & (std::size_t{1} << g)) keep[groups[g]] = false;
    }
    std::string key;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      if (keep[i]) key += "/" + segments[i];
    }
    keys.insert(key + std::string(RouteKeySuffix));
  }
}

Result<Bytes> compress(Bytes const& raw) {
  std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  // Zero means the bound overflowed; only inputs near SIZE_MAX do that.
  if (size == 0) return fail("file too large to compress");
  Bytes out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BrotliWindowBits, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<std::uint8_t const*>(raw.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return fail("Brotli could not compress a file");
  }
  out.resize(size);
  return out;
}

struct Blob {
  Bytes raw;
  Bytes compressed;
};

// Equal files share one blob. The content hash only narrows the candidates;
// bytes are compared before two keys are made to share.
class BlobStore {
 public:
  std::size_t add(Bytes raw) {
    std::uint64_t const hash = quorble::assets::asset_key_hash(raw, 0);
    auto& candidates = by_hash_[hash];
    for (std::size_t index : candidates) {
      if (blobs_[index].raw == raw) return index;
    }
    candidates.push_back(blobs_.size());
    blobs_.push_back(Blob{std::move(raw), {}});
    return blobs_.size() - 1;
  }
  std::vector<Blob>& blobs() { return blobs_; }

 private:
  std::vector<Blob> blobs_;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> by_hash_;
};

// Octal escapes are always three digits, so a following digit can never
// join one; '?' is escaped so no "??x" reads as a trigraph to any compiler.
void write_literal(std::ostream& out, std::string_view bytes) {
  static constexpr char digits[] = "01234567";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % BytesPerLine == 0) out << (i == 0 ? "\"" : "\"\n    \"");
    auto const c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out << static_cast<char>(c);
    } else {
      out << '\\' << digits[(c >> 6) & 7] << digits[(c >> 3) & 7] << digits[c & 7];
    }
  }
  if (bytes.empty()) out << '"';
  out << '"';
}

struct Key {
  std::string name;
  std::size_t blob;
};

std::string generate(std::vector<Key> const& keys, std::vector<Blob> const& blobs,
                     quorble::assets::AssetHashLayout const& layout, std::string const& symbol) {
  std::ostringstream out;
  out << "// Generated at build time by pack_assets. Do not edit.\n"
         "#include \"lib/asset_table.h\"\n\n"
         "namespace quorble::assets {\n";
  if (keys.empty()) {
    out << "AssetTable const& " << symbol << "() {\n  static constexpr AssetTable table{};\n  return table;\n}\n";
    out << "}  // namespace quorble::assets\n";
    return out.str();
  }
  out << "namespace {\n\n";
  // A string literal per blob: g++ reads these several times faster than
  // a list of numbers (the trailing '\0' is not part of the blob).
  for (std::size_t b = 0; b < blobs.size(); ++b) {
    out << "constexpr unsigned char blob_" << b << "[] =\n    ";
    write_literal(out, blobs[b].compressed);
    out << ";\n";
  }
  out << "\nconstexpr AssetBlob blobs[] = {\n";
  for (std::size_t b = 0; b < blobs.size(); ++b) {
    out << "    {{blob_" << b << ", " << blobs[b].compressed.size() << "}, " << blobs[b].raw.size() << "},\n";
  }
  out << "};\n\nconstexpr AssetEntry entries[] = {\n";
  for (std::size_t index : layout.order) {
    out << "    {";
    write_literal(out, keys[index].name);
    out << ", " << keys[index].blob << "},\n";
  }
  out << "};\n\nconstexpr std::uint32_t seeds[] = {";
  for (std::size_t i = 0; i < layout.seeds.size(); ++i) out << (i % 16 == 0 ? "\n    " : " ") << layout.seeds[i] << ",";
  out << "\n};\n\nconstexpr AssetTable table{entries, blobs, seeds};\n\n}  // namespace\n\n"
      << "AssetTable const& " << symbol << "() { return table; }\n\n}  // namespace quorble::assets\n";
  return out.str();
}

// Written beside the target and renamed over it, so that an interrupted run
// never leaves a half-written source that looks up to date.
Result<Unit> write_atomically(fs::path const& path, std::string const& text) {
  fs::path const temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return fail("cannot write " + temporary.string());
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) return fail("cannot write " + path.string() + ": " + ec.message());
  return Unit{};
}

Result<Unit> pack(Options const& options) {
  auto dist_files = files_under(options.dist);
  if (!dist_files) return dist_files.error();
  auto route_files = files_under(options.routes);
  if (!route_files) return route_files.error();

  // Sorted, so that the same build always gives the same source.
  std::map<std::string, fs::path> dist_keys;
  for (auto const& file : dist_files.value()) dist_keys.emplace("/" + file.generic_string(), options.dist / file);
  std::set<std::string> route_keys;
  for (auto const& file : route_files.value()) {
    if (is_route_module(file)) add_route_keys(file, route_keys);
  }
  if (!route_keys.empty() && !dist_keys.contains(std::string(ClientPageKey))) {
    return fail(options.dist.string() + " has no index.html for the client's routes");
  }

  std::set<std::string> all_names;
  for (auto const& [name, path] : dist_keys) all_names.insert(name);
  all_names.insert(route_keys.begin(), route_keys.end());

  BlobStore store;
  std::optional<std::size_t> page_blob;
  std::vector<Key> keys;
  for (auto const& name : all_names) {
    auto const dist_file = dist_keys.find(name);
    if (dist_file == dist_keys.end()) {
      // A route only: the client page answers it.
      if (!page_blob) {
        auto page = read_file(options.dist / ClientPageKey.substr(1));
        if (!page) return page.error();
        page_blob = store.add(std::move(page).value());
      }
      keys.push_back(Key{name, *page_blob});
      continue;
    }
    auto raw = read_file(dist_file->second);
    if (!raw) return raw.error();
    keys.push_back(Key{name, store.add(std::move(raw).value())});
  }

  // Blobs were numbered by the first sorted key using them, so the order is stable.
  for (Blob& blob : store.blobs()) {
    auto compressed = compress(blob.raw);
    if (!compressed) return compressed.error();
    blob.compressed = std::move(compressed).value();
  }

  std::vector<std::string_view> names;
  names.reserve(keys.size());
  for (Key const& key : keys) names.push_back(key.name);
  auto layout = quorble::assets::build_asset_hash(names);
  if (!layout) return layout.error();

  return write_atomically(options.out, generate(keys, store.blobs(), layout.value(), options.symbol));
}

}  // namespace

int main(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << "pack_assets: " << options.error().message << "\n" << Usage << "\n";
    return 2;
  }
  auto packed = pack(options.value());
  if (!packed) {
    std::cerr << "pack_assets: " << packed.error().message << "\n";
    return 1;
  }
  return 0;
}
