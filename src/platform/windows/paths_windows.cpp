/*
 * Answers where things live and how the program was started on Windows. It gives the per-user
 * roaming and local folders named after the app identifier, the downloads folder, the executable's
 * directory and the system directory. It also gives the command line as UTF-8 arguments.
 * known_folder wraps the shell lookup and frees its buffer in every case. run_on_thread_with_stack
 * runs a job on a new thread with a chosen stack reservation and blocks until the job returns.
 */
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "app_config.h"
#include "platform/program.h"
#include "platform/windows/system_dirs.h"
#include "platform/windows/win_handle.h"

namespace quorble::platform {

namespace {

constexpr DWORD LongPathChars = 32768;

struct CoTaskMemFreer {
  void operator()(wchar_t* p) const { ::CoTaskMemFree(p); }
};
struct LocalFreer {
  void operator()(void* p) const { ::LocalFree(p); }
};

// Empty when the folder is unknown; the callers report that.
std::filesystem::path known_folder(KNOWNFOLDERID const& id) {
  wchar_t* raw = nullptr;
  HRESULT const hr = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  // The buffer is owned before the result is checked, because the shell buffer must be freed
  // whether or not the call succeeds.
  std::unique_ptr<wchar_t, CoTaskMemFreer> const owned(raw);
  if (FAILED(hr) || raw == nullptr) return {};
  return std::filesystem::path(raw);
}

}  // namespace

AppDirs app_dirs() {
  auto const identifier = widen(config::Identifier);
  auto const roaming = known_folder(FOLDERID_RoamingAppData);
  auto const local = known_folder(FOLDERID_LocalAppData);
  // An unknown folder stays empty instead of becoming the bare relative path of the identifier, so
  // callers can see that it is missing.
  return AppDirs{roaming.empty() ? roaming : roaming / identifier,
                 local.empty() ? local : local / identifier / L"logs"};
}

// The per-user application data folders are private to their user by their
// access control lists, which a new folder inherits.
Result<Unit> make_private_dir(std::filesystem::path const& dir) {
  std::error_code ec;
  // Folders that already exist are not an error; each missing level is created.
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail(path_to_utf8(dir) + ": " + ec.message());
  return Unit{};
}

std::filesystem::path downloads_dir() { return known_folder(FOLDERID_Downloads); }

std::filesystem::path executable_dir() {
  std::wstring buffer(LongPathChars, L'\0');
  DWORD const length = ::GetModuleFileNameW(nullptr, buffer.data(), LongPathChars);
  // Falls back to the current working directory when the call fails or the path does not fit the
  // buffer.
  if (length == 0 || length >= LongPathChars) return std::filesystem::current_path();
  buffer.resize(length);
  return std::filesystem::path(buffer).parent_path();
}

std::filesystem::path system_directory() {
  wchar_t buffer[MAX_PATH + 1];
  UINT const length = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
  // Falls back to a fixed path when the call fails or the path needs more than MAX_PATH
  // characters.
  if (length == 0 || length > MAX_PATH) return std::filesystem::path(L"C:\\Windows\\System32");
  return std::filesystem::path(std::wstring(buffer, length));
}

std::vector<std::string> command_line() {
  int count = 0;
  std::unique_ptr<void, LocalFreer> const raw(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> args;
  // If the command line cannot be split, the result is an empty list.
  if (!raw) return args;
  auto* const argv = static_cast<wchar_t**>(raw.get());
  for (int i = 0; i < count; ++i) args.push_back(narrow(argv[i]));
  return args;
}

Result<Unit> run_on_thread_with_stack(std::size_t stack_bytes, void (*job)(void*), void* context) {
  // Carries the plain function pointer and its context through CreateThread's single void*
  // parameter. It lives on this stack, which works only because the call waits for the thread to
  // end.
  struct Trampoline {
    void (*job)(void*);
    void* context;
    static DWORD WINAPI enter(void* self) {
      auto* t = static_cast<Trampoline*>(self);
      t->job(t->context);
      return 0;
    }
  } trampoline{job, context};
  // STACK_SIZE_PARAM_IS_A_RESERVATION makes the size the reserved address range of the stack, not
  // its initially committed memory.
  UniqueHandle const thread(::CreateThread(nullptr, stack_bytes, &Trampoline::enter, &trampoline,
                                           STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread) return fail(last_error_text());
  ::WaitForSingleObject(thread.get(), INFINITE);
  return Unit{};
}

}  // namespace quorble::platform
