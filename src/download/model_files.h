#pragma once
// Where model files live and what the client may call them.

#include <filesystem>
#include <string>

#include "lib/paths.h"
#include "lib/result.h"

namespace quorble::download {

inline constexpr std::string_view PartSuffix = ".part";

// The models directory, created with its parents on first use.
Result<std::filesystem::path> models_dir(AppDirs const& dirs);

// File names come from the page and decide a path inside the models directory,
// so only a plain name is taken: anything that could climb out or point
// elsewhere is refused before a file is touched.
Result<Unit> check_file_name(std::string const& name);

struct ModelPaths {
  std::filesystem::path final_file;
  std::filesystem::path part_file;
};
ModelPaths model_paths(std::filesystem::path const& dir, std::string const& file_name);

// A regular file itself, not a link to one: links in the models directory are
// never followed.
bool is_regular_file_here(std::filesystem::path const& path);

}  // namespace quorble::download
