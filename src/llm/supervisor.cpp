#include "llm/supervisor.h"

#include <memory>

#include "lib/utf8_text.h"
#include "llm/server_output.h"
#include "platform/loopback_port.h"
#include "platform/resources.h"

namespace quorble::llm {

namespace {

// Paths can hold any bytes; what reaches the page must be UTF-8.
Error failed(std::string const& what, std::string const& detail) { return fail(what + lossy_utf8(detail)); }

Result<std::filesystem::path> resolve_model_path(AppDirs const& dirs, std::string const& model_path) {
  auto path = path_from_utf8(model_path);
  if (!path.is_absolute()) {
    if (dirs.data.empty()) return failed("cannot resolve app data dir: ", "no data directory is known");
    // Taken as given, further components and all: the page names files it
    // downloaded into the models directory.
    path = dirs.models() / path;
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return failed("model file not found: ", path_to_utf8(path));
  return path;
}

template <class T>
std::optional<T> optional_arg(json const& args, char const* key) {
  auto const found = args.find(key);
  if (found == args.end()) return std::nullopt;
  return found->get<T>();
}

std::vector<std::string> server_args(std::filesystem::path const& model, std::uint16_t port, std::uint32_t ctx,
                                     std::optional<std::uint32_t> gpu_layers) {
  std::vector<std::string> args{"--model",   lossy_utf8(path_to_utf8(model)), "--host",     ServerHost,
                                "--port",    std::to_string(port),       "--ctx-size", std::to_string(ctx)};
  if (gpu_layers) {
    args.emplace_back("--n-gpu-layers");
    args.push_back(std::to_string(*gpu_layers));
  }
  return args;
}

}  // namespace

Result<json> start(Context const& context, json const& args) {
  std::uint64_t const stops_before = [&context] {
    std::lock_guard lock(context.state.mutex);
    return context.state.stops;
  }();
  // First, so that a start which fails leaves no server running.
  stop_current_server(context.state, context.logger);

  auto const model_id = args.at("modelId").get<std::string>();
  auto const model = resolve_model_path(context.dirs, args.at("modelPath").get<std::string>());
  if (!model) return model.error();

  std::uint16_t port = optional_arg<std::uint16_t>(args, "port").value_or(0);
  if (port == 0) {
    // The port is free when we let go of it; the server binds it moments later.
    auto picked = platform::pick_loopback_port();
    if (!picked) return picked.error();
    port = picked.value();
  }
  auto const ctx = optional_arg<std::uint32_t>(args, "ctx").value_or(DefaultContextTokens);
  auto const gpu_layers = optional_arg<std::uint32_t>(args, "nGpuLayers");

  auto const program = platform::find_sidecar(context.sidecar_dir, ServerProgram);
  if (!program) return failed("llama-server sidecar not found: ", program.error().message);

  auto spawned = context.state.launch(program.value(), server_args(model.value(), port, ctx, gpu_layers));
  if (!spawned) return failed("failed to spawn llama-server: ", spawned.error().message);
  auto& child = spawned.value().child;
  auto const pid = child.pid();
  context.logger.info(log::TargetLlm, "[llm] started sidecar pid=" + std::to_string(pid) + " port=" +
                                      std::to_string(port) + " model=" + model_id + " ctx=" + std::to_string(ctx));

  // The pool's job must be copyable; the stream is not.
  auto events = std::make_shared<platform::ChildEvents>(std::move(spawned.value().events));
  auto ended = std::make_shared<std::atomic<bool>>(false);
  context.blocking.submit([events, ended, &logger = context.logger] {
    log_server_output(std::move(*events), logger);
    *ended = true;
  });

  {
    std::lock_guard lock(context.state.mutex);
    ServerRecord started{model_id, std::move(child), port, ctx, ended};
    if (context.state.stops != stops_before) {
      kill_server(started, context.logger);
      return fail("llama-server start cancelled: stopped while starting");
    }
    // Another start may have finished while this one ran; its server would
    // run on unsupervised once its record is replaced.
    if (context.state.server) kill_server(*context.state.server, context.logger);
    context.state.server = std::move(started);
  }
  return json{{"port", port}, {"pid", pid}, {"model_id", model_id}};
}

Result<json> stop(Context const& context) {
  stop_requested(context.state, context.logger);
  return json(nullptr);
}

json status(LlmState& state) {
  json answer;
  std::int64_t pid = 0;
  bool ended = true;
  {
    std::lock_guard lock(state.mutex);
    if (!state.server) {
      return json{{"running", false}, {"port", nullptr}, {"model_id", nullptr}, {"ctx", nullptr}, {"memory_bytes", nullptr}};
    }
    auto const& server = *state.server;
    answer = json{{"running", true}, {"port", server.port}, {"model_id", server.model_id}, {"ctx", server.ctx}};
    pid = server.child.pid();
    ended = server.ended && server.ended->load();
  }
  // Read without the lock: a start or stop need not wait for the system.
  auto const memory = ended ? std::nullopt : platform::process_resident_bytes(pid);
  answer["memory_bytes"] = memory ? json(*memory) : json(nullptr);
  return answer;
}

}  // namespace quorble::llm
