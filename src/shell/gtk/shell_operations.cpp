/*
 * Records each registered name; on destruction, re-adds every name with a Sync handler that only
 * fails with "<name>: the window has closed".
 */
#include "shell/gtk/shell_operations.h"

namespace quorble::shell::gtk {

OperationRegistrar::~OperationRegistrar() {
  for (auto const& name : names_) {
    operations_.add({name, {}, Runs::Sync, [name](json const&) -> Result<json> {
                       return fail(name + ": the window has closed");
                     }});
  }
}

void OperationRegistrar::add(Command operation) {
  names_.push_back(operation.name);
  operations_.add(std::move(operation));
}

}  // namespace quorble::shell::gtk
