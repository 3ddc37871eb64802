#pragma once
// Where Windows keeps its own programs (powershell, taskkill): they are
// started by full path, never looked up where a user could plant a copy.

#include <filesystem>

namespace quorble::platform {

std::filesystem::path system_directory();

}  // namespace quorble::platform
