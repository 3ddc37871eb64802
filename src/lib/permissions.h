#pragma once
// What the page of the main window may ask of the window shell. Shell
// operations are named "facility.operation"; the host's own desktop commands
// are not governed by this table.

#include <string>
#include <string_view>

#include "lib/result.h"

namespace quorble::permissions {

[[nodiscard]] bool is_permitted(std::string_view facility, std::string_view operation);

// Accepts "facility.operation" names that the table grants; anything else is
// refused with "<name> not allowed".
Result<Unit> check_shell_operation(std::string_view name);

std::string not_allowed(std::string_view name);

}  // namespace quorble::permissions
