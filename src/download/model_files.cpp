/*
 * Resolves the models directory and the two paths for a model file inside it, and refuses names
 * that could reach outside it.
 */
#include "download/model_files.h"

#include <system_error>

namespace quorble::download {

namespace fs = std::filesystem;

Result<fs::path> models_dir(AppDirs const& dirs) {
  if (dirs.data.empty()) return fail("cannot resolve app data dir: no per-user data directory");
  auto dir = dirs.models();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("cannot create models dir: " + ec.message());
  return dir;
}

Result<Unit> check_file_name(std::string const& name) {
  // For example, "a/b", "..\x" and a name holding a NUL are refused, while "model.gguf" passes.
  // The three-character view keeps the NUL in the set.
  bool const plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos &&
                     !fs::path(name).has_root_path();
  if (!plain) return fail("invalid file name: " + name);
  return Unit{};
}

ModelPaths model_paths(fs::path const& dir, std::string const& file_name) {
  return {dir / path_from_utf8(file_name), dir / path_from_utf8(file_name + std::string(PartSuffix))};
}

bool is_regular_file_here(fs::path const& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a regular file reports as a link. An error
  // reports as not regular.
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

}  // namespace quorble::download
