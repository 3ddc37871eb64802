/*
 * Converts text between UTF-8 and UTF-16 for the Windows calls, quotes arguments for a command
 * line, and turns an error code into readable text. Each conversion first measures the needed
 * size, then fills a buffer of exactly that size. win_error_text reads the system message table,
 * or WinHTTP's module for its own codes, and falls back to the bare number.
 */
#include <windows.h>
#include <winhttp.h>

#include <string>

#include "platform/windows/win_handle.h"

namespace quorble::platform {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call, made with no output buffer, returns the needed length in UTF-16 units.
  int const size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  int const size =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), size, nullptr,
                        nullptr);
  return out;
}

void append_quoted_argument(std::wstring& line, std::wstring const& arg) {
  // A non-empty argument with no whitespace or quote goes in bare. An empty one must be written as
  // a quoted pair to count as an argument at all.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  // Backslashes are literal except before a quote. The argument a\"b becomes "a\\\"b": its
  // backslash is doubled and a third escapes the quote.
  for (auto it = arg.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != arg.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == arg.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *it;
  }
  line += L'"';
}

std::string win_error_text(DWORD code) {
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // WinHTTP's codes are described by its own module, not by the system table.
  HMODULE module = nullptr;
  // If winhttp.dll is not loaded, the message is looked up in the system table instead.
  if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    module = ::GetModuleHandleW(L"winhttp.dll");
    if (module != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  }
  wchar_t* buffer = nullptr;
  DWORD const length =
      ::FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) text = narrow({buffer, length});
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // A code with no message text becomes "error " followed by its decimal number.
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

}  // namespace quorble::platform
