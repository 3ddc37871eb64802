/*
 * Gives the shell a per-user directory and writes whole files into it atomically, with user-only
 * permissions.
 */
#include "shell/gtk/runtime_dir.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "app_config.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

namespace {

constexpr int PrivateDirMode = 0700;
constexpr int PrivateFileMode = 0600;

}  // namespace

RuntimeDir::RuntimeDir() {
  auto const preferred = std::filesystem::path(g_get_user_runtime_dir()) / config::Identifier;
  // g_mkdir_with_parents also succeeds when the directory already exists, so a second run reuses
  // it; the mode applies only to directories it creates.
  if (g_mkdir_with_parents(preferred.c_str(), PrivateDirMode) == 0) {
    path_ = preferred;
    return;
  }
  GCharPtr const temporary(g_dir_make_tmp("quorble-XXXXXX", nullptr));
  // If even a temporary directory cannot be made, files go straight into the shared temporary
  // directory.
  path_ = temporary ? std::filesystem::path(temporary.get()) : std::filesystem::temp_directory_path();
}

Result<std::filesystem::path> RuntimeDir::write(std::string const& name, std::span<const std::uint8_t> bytes) const {
  auto const target = path_ / name;
  GError* raw = nullptr;
  // CONSISTENT writes a temporary file and renames it, so a reader sees either the old or the new
  // whole file.
  bool const written = g_file_set_contents_full(target.c_str(), reinterpret_cast<gchar const*>(bytes.data()),
                                                static_cast<gssize>(bytes.size()), G_FILE_SET_CONTENTS_CONSISTENT,
                                                PrivateFileMode, &raw) != FALSE;
  // Takes ownership of the GError so it is freed on both paths.
  GErrorPtr const error(raw);
  if (!written) return fail(std::string("cannot write ") + target.string() + ": " + error->message);
  return target;
}

}  // namespace quorble::shell::gtk
