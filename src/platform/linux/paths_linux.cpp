/*
 * Places the program's data and log directories under the XDG data directory and creates
 * directories only their owner may use. It finds the executable's directory and the argument list
 * through /proc, and runs a job on a new thread with a chosen stack size, waiting for it to
 * finish.
 */
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app_config.h"
#include "platform/program.h"

namespace quorble::platform {

namespace {

std::filesystem::path xdg_data_home() {
  // XDG_DATA_HOME is used only when it is absolute. Otherwise HOME/.local/share is used, or
  // /tmp/.local/share when HOME is unset.
  if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  char const* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "/tmp") / ".local" / "share";
}

}  // namespace

AppDirs app_dirs() {
  auto const base = xdg_data_home() / config::Identifier;
  return AppDirs{base, base / "logs"};
}

Result<Unit> make_private_dir(std::filesystem::path const& dir) {
  constexpr mode_t OwnerOnly = 0700;
  std::error_code ec;
  // Missing parents are created first, each also 0700. Recursion stops at the root, whose parent
  // is itself, or at an empty parent of a relative path.
  if (auto const parent = dir.parent_path(); parent != dir && !parent.empty() && !std::filesystem::exists(parent, ec)) {
    if (auto made = make_private_dir(parent); !made) return made;
  }
  // An existing directory is accepted and still gets its mode reset below.
  if (::mkdir(dir.c_str(), OwnerOnly) != 0 && errno != EEXIST) return fail(dir.string() + ": " + std::strerror(errno));
  // One made by an earlier version may be open to others.
  if (::chmod(dir.c_str(), OwnerOnly) != 0) return fail(dir.string() + ": " + std::strerror(errno));
  return Unit{};
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto const self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Falls back to the working directory when the link cannot be read.
  return ec ? std::filesystem::current_path() : self.parent_path();
}

std::vector<std::string> command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string const raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  // Arguments end in NUL each, so the final NUL leaves start at size and no empty argument is
  // added: "a\0b\0" gives {"a", "b"}. An unreadable file gives an empty list.
  while (start < raw.size()) {
    auto const end = raw.find('\0', start);
    args.push_back(raw.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

Result<Unit> run_on_thread_with_stack(std::size_t stack_bytes, void (*job)(void*), void* context) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  struct AttrGuard {
    pthread_attr_t* a;
    ~AttrGuard() { pthread_attr_destroy(a); }
  } guard{&attr};
  if (int const rc = pthread_attr_setstacksize(&attr, stack_bytes); rc != 0) return fail(std::strerror(rc));
  struct Trampoline {
    void (*job)(void*);
    void* context;
    static void* enter(void* self) {
      auto* t = static_cast<Trampoline*>(self);
      t->job(t->context);
      return nullptr;
    }
  } trampoline{job, context};
  pthread_t thread;
  if (int const rc = pthread_create(&thread, &attr, &Trampoline::enter, &trampoline); rc != 0) {
    return fail(std::strerror(rc));
  }
  // Blocks until the job returns; the call reports success after that.
  pthread_join(thread, nullptr);
  return Unit{};
}

}  // namespace quorble::platform
