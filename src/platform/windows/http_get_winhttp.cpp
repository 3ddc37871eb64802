#include <windows.h>
#include <winhttp.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "platform/http_get.h"
#include "platform/windows/win_handle.h"

namespace quorble::platform {

namespace {

constexpr wchar_t const* UserAgent = L"Quorble-Desktop";
// Reads are capped at this size; the server's pace decides how full they are.
constexpr DWORD ReceiveBufferBytes = 1024 * 1024;
// WinHTTP reads 0 as "wait for ever"; name resolution has no limit of ours.
constexpr int NoTimeout = 0;

struct InternetCloser {
  void operator()(void* handle) const { ::WinHttpCloseHandle(handle); }
};
// Session, connection and request; each closed before the one it came from.
using InternetHandle = std::unique_ptr<void, InternetCloser>;

// A receive time-out is the server's silence; it reads as such.
HttpGetFailure last_failure(bool after_head, HttpOptions const& limits) {
  if (::GetLastError() == ERROR_WINHTTP_TIMEOUT) return HttpGetFailure{after_head, silence_text(after_head, limits.silence)};
  return HttpGetFailure{after_head, last_error_text()};
}

std::optional<std::wstring> header_text(HINTERNET request, DWORD query) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

std::optional<std::uint64_t> content_length(HINTERNET request) {
  // As text: a model file can be larger than the 32-bit number form allows.
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  std::string const digits = narrow(text);
  std::uint64_t length = 0;
  auto const [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return length;
}

}  // namespace

std::optional<HttpGetFailure> http_get(std::string const& url, std::uint64_t range_start, HttpBodySink& sink,
                                       HttpOptions const& limits) {
  std::wstring const wide_url = widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wide_url.c_str(), static_cast<DWORD>(wide_url.size()), 0, &parts)) {
    return last_failure(false, limits);
  }
  // The address comes from the page: only web transfers.
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return HttpGetFailure{false, "unsupported scheme"};
  }
  std::wstring const host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.empty()) target = L"/";

  InternetHandle const session(::WinHttpOpen(UserAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                             WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return last_failure(false, limits);
  // The receive limit covers the wait for the head and every read: a server
  // that goes silent for that long has stalled. A pause or cancel meanwhile
  // takes effect when a read returns.
  int const silence = static_cast<int>(limits.silence.count());
  ::WinHttpSetTimeouts(session.get(), NoTimeout, static_cast<int>(limits.connect.count()), silence, silence);
  InternetHandle const connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return last_failure(false, limits);
  DWORD const flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  InternetHandle const request(::WinHttpOpenRequest(connection.get(), L"GET", target.c_str(), nullptr,
                                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!request) return last_failure(false, limits);
  // Redirects are followed by default, never from https down to http.
  if (!limits.follow_redirects) {
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
  }

  std::wstring range;
  if (range_start > 0) range = L"Range: bytes=" + std::to_wstring(range_start) + L"-";
  if (!::WinHttpSendRequest(request.get(), range.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : range.c_str(),
                            static_cast<DWORD>(range.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !::WinHttpReceiveResponse(request.get(), nullptr)) {
    return last_failure(false, limits);
  }

  DWORD status = 0;
  DWORD status_size = sizeof status;
  if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
    return last_failure(false, limits);
  }
  HttpHead head;
  head.status = static_cast<int>(status);
  head.content_length = content_length(request.get());
  if (auto range = header_text(request.get(), WINHTTP_QUERY_CONTENT_RANGE)) read_content_range(narrow(*range), head);
  if (auto location = header_text(request.get(), WINHTTP_QUERY_LOCATION); location && !location->empty()) {
    head.location = narrow(*location);
    // A path on the same server: made absolute, as the caller expects.
    if (head.location.starts_with('/')) {
      head.location = std::string(parts.nScheme == INTERNET_SCHEME_HTTPS ? "https://" : "http://") + narrow(host) +
                      ":" + std::to_string(parts.nPort) + head.location;
    }
  }
  if (!sink.head(head)) return std::nullopt;

  std::vector<char> buffer(ReceiveBufferBytes);
  for (;;) {
    // Waits until some data is there, so each piece is handed over as it
    // arrives rather than once the buffer is full.
    DWORD available = 0;
    if (!::WinHttpQueryDataAvailable(request.get(), &available)) return last_failure(true, limits);
    if (available == 0) return std::nullopt;  // end of body
    DWORD got = 0;
    if (!::WinHttpReadData(request.get(), buffer.data(), std::min(available, ReceiveBufferBytes), &got)) {
      return last_failure(true, limits);
    }
    if (got == 0) return std::nullopt;
    if (!sink.piece({buffer.data(), got})) return std::nullopt;
  }
}

}  // namespace quorble::platform
