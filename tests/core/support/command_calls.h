#pragma once
// Calling a desktop command from a test the way the page does, through the
// application's router, and waiting for its answer.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "app/app.h"

namespace quorble::test {

struct Outcome {
  bool ok = false;
  json value;
  std::string error;
};

// Without a window shell an answer arrives on whichever thread finished the
// command: the promise carries it back.
inline std::future<Outcome> call_command_async(App& app, std::string const& name, json const& args) {
  auto done = std::make_shared<std::promise<Outcome>>();
  auto future = done->get_future();
  app.router.call(name, args, [done](Result<json> r) {
    done->set_value(r ? Outcome{true, r.value(), {}} : Outcome{false, nullptr, r.error().message});
  });
  return future;
}

// A command that never answers fails the test instead of hanging it.
inline constexpr auto AnswerGuard = std::chrono::seconds{60};

inline Outcome wait_for_answer(std::future<Outcome>& future) {
  if (future.wait_for(AnswerGuard) != std::future_status::ready) {
    ADD_FAILURE() << "command did not answer";
    return {};
  }
  return future.get();
}

inline Outcome call_command(App& app, std::string const& name, json const& args) {
  auto future = call_command_async(app, name, args);
  return wait_for_answer(future);
}

}  // namespace quorble::test
