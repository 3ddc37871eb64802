// A stand-in child process for the Windows tests. It runs one action per
// argument:
//   out:TEXT  err:TEXT   a line on stdout / stderr
//   out-raw:TEXT         stdout text without a line break
//   echo-stdin           copies stdin to stdout until end of file
//   grandchild:FILE      starts a copy of itself that hangs, writes its pid to FILE
//   hang                 sleeps for ever
//   exit:N               ends with code N
// With QUORBLE_TEST_CHILD_RECORD set to a file, it instead stands in for
// another program (PowerShell, taskkill, llama-server): it writes its
// arguments as one JSON array line and then its standard input to that
// file, says "recorded" on stderr and ends with 0.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

std::string narrow(std::wstring const& text) {
  if (text.empty()) return {};
  int const size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// Parsed the way every Windows program's runtime does, from the raw line.
std::vector<std::string> arguments() {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(narrow(argv[i]));
  ::LocalFree(argv);
  return args;
}

std::string read_stdin() {
  std::string all;
  char buffer[4096];
  DWORD got = 0;
  HANDLE const in = ::GetStdHandle(STD_INPUT_HANDLE);
  while (::ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) all.append(buffer, got);
  return all;
}

void write(DWORD which, std::string const& bytes) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void start_hanging_copy(std::string const& pid_file) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" hang";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &info)) {
    std::exit(91);
  }
  std::ofstream(pid_file) << info.dwProcessId;
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
}

}  // namespace

int main() {
  auto const args = arguments();
  wchar_t record[MAX_PATH];
  if (::GetEnvironmentVariableW(L"QUORBLE_TEST_CHILD_RECORD", record, MAX_PATH) > 0) {
    std::ofstream out(record, std::ios::binary);
    out << nlohmann::json(args).dump() << '\n' << read_stdin();
    write(STD_ERROR_HANDLE, "recorded\n");
    return 0;
  }
  for (auto const& action : args) {
    auto const colon = action.find(':');
    auto const verb = action.substr(0, colon);
    auto const value = colon == std::string::npos ? std::string() : action.substr(colon + 1);
    if (verb == "out") write(STD_OUTPUT_HANDLE, value + "\r\n");
    else if (verb == "err") write(STD_ERROR_HANDLE, value + "\n");
    else if (verb == "out-raw") write(STD_OUTPUT_HANDLE, value);
    else if (verb == "echo-stdin") write(STD_OUTPUT_HANDLE, read_stdin());
    else if (verb == "grandchild") start_hanging_copy(value);
    else if (verb == "hang") ::Sleep(INFINITE);
    else if (verb == "exit") return std::stoi(value);
  }
  return 0;
}
