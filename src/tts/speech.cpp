#include "tts/speech.h"

#include <exception>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/utf8_text.h"
#include "tts/speech_outcome.h"

namespace quorble::tts {

namespace {

// Takes the running speech out of the slot and numbers the request that
// replaces it; the old process is killed outside the lock.
std::uint64_t supersede(SpeechSlot& slot, SpeechStopper const& stop_process) {
  std::optional<SpeechSlot::Speaking> previous;
  std::uint64_t request = 0;
  {
    std::lock_guard lock(slot.mutex);
    request = ++slot.newest_request;
    previous = std::exchange(slot.speaking, std::nullopt);
  }
  if (previous) stop_process(*previous->child);
  return request;
}

// False when a newer request arrived while the process was being started.
bool record(SpeechSlot& slot, std::uint64_t request, std::shared_ptr<platform::Child> const& child) {
  std::lock_guard lock(slot.mutex);
  if (slot.newest_request != request) return false;
  slot.speaking = SpeechSlot::Speaking{request, child};
  return true;
}

// False when a stop or a newer request took the speech out of the slot: then
// its end, whatever the status, is no failure.
bool forget(SpeechSlot& slot, std::uint64_t request) {
  std::lock_guard lock(slot.mutex);
  if (!slot.speaking || slot.speaking->request != request) return false;
  slot.speaking.reset();
  return true;
}

std::string joined(std::vector<std::string> const& lines) {
  std::string all;
  for (auto const& line : lines) {
    if (&line != &lines.front()) all += '\n';
    all += line;
  }
  return all;
}

// Runs on the blocking pool until the speech process has ended.
Result<Unit> run_speech(std::shared_ptr<SpeechSlot> const& slot, LaunchPlan plan, Launcher const& launch,
                        SpeechStopper const& stop_process, log::Logger& logger) {
  std::uint64_t const request = supersede(*slot, stop_process);
  auto spawned = launch(plan);
  if (!spawned) return spawned.error();
  auto child = std::make_shared<platform::Child>(std::move(spawned.value().child));
  auto events = std::move(spawned.value().events);
  if (!record(*slot, request, child)) stop_process(*child);

  // Written beside the reading: a program that writes much before it has
  // read all its input would otherwise block us both.
  std::jthread writer([child, text = std::move(plan.stdin_text)] {
    (void)child->write_stdin(text);  // a program that stopped reading has ended or was killed
    child->close_stdin();
  });

  SpeechRun run;
  while (auto event = events.next()) {
    if (auto* line = std::get_if<platform::StderrLine>(&*event)) run.stderr_lines.push_back(std::move(line->bytes));
    if (auto* end = std::get_if<platform::Terminated>(&*event)) run.end = *end;
  }
  writer.join();
  bool const stopped = !forget(*slot, request);

  // Lossy rather than dropped: a diagnostic in another code page is still
  // worth reading.
  auto const text = lossy_utf8(trim_blank(joined(run.stderr_lines)));
  if (!text.empty()) logger.warn(log::TargetTts, "[tts] " + text);
  if (stopped) return Unit{};
  if (auto reason = speech_failure(run, plan.failure_line)) return fail(std::move(*reason));
  return Unit{};
}

}  // namespace

Result<json> speak(Context const& context, json const& args) {
  SpeechRequest request;
  request.text = args.at("text").get<std::string>();
  if (auto const rate = args.find("rate"); rate != args.end()) request.rate = clamp_rate(rate->get<std::int64_t>());
  if (auto const lang = args.find("lang"); lang != args.end()) request.lang = filter_language(lang->get<std::string>());

  auto plan = context.state.backend(request);
  if (!plan) {
    supersede(*context.state.slot, context.state.stop_process);  // a request that cannot speak still ends the one before it
    return plan.error();
  }

  auto done = std::make_shared<std::promise<Result<Unit>>>();
  auto outcome = done->get_future();
  context.blocking.submit([done, slot = context.state.slot, plan = std::move(plan).value(), launch = context.state.launch,
                       stop_process = context.state.stop_process, &logger = context.logger]() mutable {
    try {
      done->set_value(run_speech(slot, std::move(plan), launch, stop_process, logger));
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  try {
    auto const result = outcome.get();
    if (!result) return result.error();
  } catch (std::exception const& e) {
    return fail(e.what());
  }
  return json(nullptr);
}

Result<json> stop(Context const& context) {
  supersede(*context.state.slot, context.state.stop_process);
  return json(nullptr);
}

}  // namespace quorble::tts
