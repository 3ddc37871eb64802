#pragma once
// Wine stands in for Windows in these tests; some Windows programs are only
// stubs there (taskkill refuses /T, powershell does nothing), and the tests
// that need the real ones say so and skip.

#include <windows.h>

namespace quorble::test {

inline bool under_wine() {
  HMODULE const ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace quorble::test
