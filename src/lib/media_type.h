#pragma once
// The media type the web view is told for a served file. Types stay plain
// ("text/html", not "...; charset=utf-8"): the client's page declares its
// charset and module scripts, JSON and manifests are read as UTF-8 anyway.

#include <cstdint>
#include <span>
#include <string_view>

namespace quorble {

inline constexpr std::string_view OctetStream = "application/octet-stream";

// By the extension of the last path segment, case-insensitively; empty when
// the extension is missing or says nothing.
std::string_view media_type_of_extension(std::string_view path);

// By the file's first bytes: the image formats and HTML the client ships;
// anything else is OctetStream.
std::string_view media_type_of_content(std::span<std::uint8_t const> content);

// The extension decides; the content only when the extension cannot.
std::string_view media_type_of(std::string_view path, std::span<std::uint8_t const> content);

}  // namespace quorble
