/*
 * Starts a program detached from this process and its console, and reads the path of the running
 * executable. The command line is built from the arguments with append_quoted_argument. When argv
 * is empty, the program path itself becomes the only argument. The new process's thread and
 * process handles are closed at once, so the caller keeps no link to the started process.
 */
#include <windows.h>

#include <string>

#include "lib/paths.h"
#include "platform/detached_start.h"
#include "platform/windows/win_handle.h"

namespace quorble::platform {

namespace {

constexpr DWORD LongPathChars = 32768;

}  // namespace

Result<Unit> start_detached(std::filesystem::path const& program, std::vector<std::string> const& argv) {
  std::wstring line;
  // With no arguments, the program's own quoted path is the whole command line; otherwise argv
  // alone forms it, and its first entry is what the started program reads as its own name.
  if (argv.empty()) append_quoted_argument(line, program.wstring());
  for (auto const& arg : argv) {
    if (!line.empty()) line += L' ';
    append_quoted_argument(line, widen(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Outside the caller's job where it may break away: the job that ends the
  // program's children must not end its successor.
  DWORD const flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
  // The first attempt asks to break away from the caller's job. If that start fails, for instance
  // because the job forbids breakaway, the same start is retried without the flag.
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags | CREATE_BREAKAWAY_FROM_JOB,
                        nullptr, nullptr, &startup, &info) &&
      !::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &info)) {
    return fail("cannot start " + path_to_utf8(program) + ": " + last_error_text());
  }
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return Unit{};
}

Result<std::filesystem::path> running_executable() {
  std::wstring buffer(LongPathChars, L'\0');
  DWORD const length = ::GetModuleFileNameW(nullptr, buffer.data(), LongPathChars);
  // A length equal to the buffer size means the path was cut short, so both that and zero count as
  // failure.
  if (length == 0 || length >= LongPathChars) return fail("cannot read the program's path: " + last_error_text());
  buffer.resize(length);
  return std::filesystem::path(buffer);
}

}  // namespace quorble::platform
