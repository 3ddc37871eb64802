#pragma once
// The web client's files as compiled into the program, and the perfect hash
// that finds them. Header-only: pack_assets builds the table with the same
// hash the running host looks it up with, without linking the library.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace quorble::assets {

// One Brotli stream; several keys may share it when their files are equal.
struct AssetBlob {
  std::span<std::uint8_t const> compressed;
  // The decoded length, so a reader can allocate its buffer once.
  std::size_t size = 0;
};

struct AssetEntry {
  std::string_view key;  // "/index.html", "/assets/app.js"
  std::uint32_t blob = 0;
};

// entries are laid out by slot: key k lives at entries[asset_slot(table, k)].
struct AssetTable {
  std::span<AssetEntry const> entries;
  std::span<AssetBlob const> blobs;
  std::span<std::uint32_t const> seeds;  // one per bucket
};

// About this many keys share a bucket. Larger buckets mean a smaller seed
// table but a longer search for a seed that spreads a whole bucket into free
// slots; four keeps the search short for tens of thousands of keys.
inline constexpr std::size_t KeysPerBucket = 4;
// The bucket hash uses seed 0, so slot seeds start above it to stay independent.
inline constexpr std::uint32_t FirstSlotSeed = 1;
// Gives up on a bucket after this many seeds; a well-mixed hash never comes close.
inline constexpr std::uint32_t MaxSeedTries = 1u << 24;

// FNV-1a over the key from a seeded start, then a 64-bit finalizer so that
// nearby seeds give unrelated values.
constexpr std::uint64_t asset_key_hash(std::string_view key, std::uint32_t seed) {
  constexpr std::uint64_t fnv_offset = 0xcbf29ce484222325ULL;
  constexpr std::uint64_t fnv_prime = 0x100000001b3ULL;
  constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ULL;
  std::uint64_t h = fnv_offset ^ (seed * golden);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= fnv_prime;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

constexpr std::size_t asset_bucket_count(std::size_t keys) { return (keys + KeysPerBucket - 1) / KeysPerBucket; }

constexpr std::size_t asset_bucket(std::string_view key, std::size_t buckets) {
  return static_cast<std::size_t>(asset_key_hash(key, 0) % buckets);
}

constexpr std::size_t asset_slot(std::string_view key, std::uint32_t seed, std::size_t slots) {
  return static_cast<std::size_t>(asset_key_hash(key, seed) % slots);
}

// The entry stored under exactly this key. The slot alone is not proof: any
// string hashes to some slot, so the stored key is compared.
constexpr AssetEntry const* find_asset_entry(AssetTable const& table, std::string_view key) {
  if (table.entries.empty() || table.seeds.empty()) return nullptr;
  std::uint32_t const seed = table.seeds[asset_bucket(key, table.seeds.size())];
  AssetEntry const& entry = table.entries[asset_slot(key, seed, table.entries.size())];
  return entry.key == key ? &entry : nullptr;
}

// A minimal perfect hash for a key set: seeds[b] places every key of bucket b,
// and order[slot] names the key (an index into the input) at each slot.
struct AssetHashLayout {
  std::vector<std::uint32_t> seeds;
  std::vector<std::size_t> order;
};

// Hash and displace: buckets are placed largest first, while the table is
// still empty, each with the first seed that sends all its keys to distinct
// free slots. Deterministic for a given key order.
inline Result<AssetHashLayout> build_asset_hash(std::vector<std::string_view> const& keys) {
  std::size_t const n = keys.size();
  AssetHashLayout layout;
  if (n == 0) return layout;
  std::vector<std::string_view> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  if (auto dup = std::adjacent_find(sorted.begin(), sorted.end()); dup != sorted.end()) {
    return fail("duplicate asset key " + std::string(*dup));
  }

  std::size_t const buckets = asset_bucket_count(n);
  std::vector<std::vector<std::size_t>> members(buckets);
  for (std::size_t i = 0; i < n; ++i) members[asset_bucket(keys[i], buckets)].push_back(i);

  std::vector<std::size_t> by_size(buckets);
  std::iota(by_size.begin(), by_size.end(), std::size_t{0});
  std::stable_sort(by_size.begin(), by_size.end(),
                   [&](std::size_t a, std::size_t b) { return members[a].size() > members[b].size(); });

  constexpr std::size_t free_slot = static_cast<std::size_t>(-1);
  layout.seeds.assign(buckets, 0);
  layout.order.assign(n, free_slot);
  std::vector<std::size_t> slots;
  for (std::size_t b : by_size) {
    auto const& bucket = members[b];
    if (bucket.empty()) break;
    bool placed = false;
    for (std::uint32_t seed = FirstSlotSeed; seed < MaxSeedTries && !placed; ++seed) {
      slots.clear();
      for (std::size_t k : bucket) {
        std::size_t const s = asset_slot(keys[k], seed, n);
        if (layout.order[s] != free_slot || std::find(slots.begin(), slots.end(), s) != slots.end()) break;
        slots.push_back(s);
      }
      if (slots.size() != bucket.size()) continue;
      for (std::size_t i = 0; i < bucket.size(); ++i) layout.order[slots[i]] = bucket[i];
      layout.seeds[b] = seed;
      placed = true;
    }
    if (!placed) return fail("no seed places the keys of bucket " + std::to_string(b));
  }
  return layout;
}

}  // namespace quorble::assets
