#pragma once
namespace quorble {
// Assembles the application and runs the window shell; ends the process.
[[noreturn]] void run();
}  // namespace quorble
