#pragma once
// Routes one call from the page's bridge: "facility.operation" names are shell
// operations, checked against the permission table and run by the window
// shell on the main thread; every other name is a desktop command.

#include <map>
#include <string>
#include <string_view>

#include "lib/command_table.h"

namespace quorble {

class ShellOperations {
 public:
  void add(std::string name, Handler handler);
  [[nodiscard]] Handler const* find(std::string_view name) const;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

class BridgeRouter {
 public:
  BridgeRouter(CommandTable const& commands, ShellOperations const& operations);
  void call(std::string_view name, json const& args, Reply reply) const;

 private:
  CommandTable const& commands_;
  ShellOperations const& operations_;
};

}  // namespace quorble
