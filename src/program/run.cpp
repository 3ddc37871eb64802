#include "program/run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/shell.h"
#include "app_config.h"
#include "lib/asset_table.h"
#include "lib/assets.h"
#include "lib/icons.h"
#include "platform/program.h"
#include "platform/single_instance.h"
#include "program/update_operations.h"
#include "update/updater.h"

namespace quorble {

namespace {

constexpr std::size_t ContextStackBytes = 8 * 1024 * 1024;
constexpr int ContextPanicExitCode = 101;
constexpr std::string_view AutomationFlag = "--automation";

std::unique_ptr<log::Logger> make_logger(AppDirs const& dirs) {
  std::string const product(config::ProductName);
  log::Config cfg;
  cfg.files = {dirs.logs / (product + ".log"), dirs.logs / "quorble.log"};
  return std::make_unique<log::Logger>(std::move(cfg));
}

struct ContextJob {
  log::Logger* logger;
  std::optional<assets::AssetServer> assets;
  std::span<const unsigned char> icon;
  std::string panic;

  static void build(void* self) {
    auto* job = static_cast<ContextJob*>(self);
    try {
      job->assets.emplace(assets::embedded_assets(), *job->logger,
                          assets::page_security_policy(config::ServiceOrigin));
      job->icon = icons::icon_128();
    } catch (std::exception const& e) {
      job->panic = e.what();
    } catch (...) {
      job->panic = "unknown error";
    }
  }
};

// A later start cannot do its work while the running program holds the data
// directory: it tells the user which program that is and how to end it.
void report_not_answering(std::string const& why, int pid) {
  std::string const product(config::ProductName);
  std::fprintf(stderr, "Another %s is running but is not answering (%s).\n", product.c_str(), why.c_str());
  if (pid > 0) {
    std::fprintf(stderr, "End it with \"kill %d\" (or \"kill -9 %d\" if it stays), then start %s again.\n", pid, pid,
                 product.c_str());
  } else {
    std::fprintf(stderr, "End it in the system monitor, then start %s again.\n", product.c_str());
  }
}

bool has_flag(std::string_view flag) {
  auto const args = platform::command_line();
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == flag) return true;
  }
  return false;
}

}  // namespace

void run() {
  AppDirs const dirs = platform::app_dirs();
  // Made private before anything is written into it, the claim and the log
  // included.
  auto const private_data = platform::make_private_dir(dirs.data);
  // Before anything touches the data or the log files, which belong to a
  // program that already runs on them.
  auto claim = platform::InstanceClaim::claim(dirs.data);
  if (!claim) {
    std::fprintf(stderr, "%s could not claim its data directory: %s\n", std::string(config::ProductName).c_str(),
                 claim.error().message.c_str());
    std::exit(EXIT_FAILURE);
  }
  if (!claim.value().first()) {
    auto asked = claim.value().ask_first();
    if (!asked) {
      report_not_answering(asked.error().message, claim.value().holder_pid());
      std::exit(EXIT_FAILURE);
    }
    if (asked.value()) std::exit(EXIT_SUCCESS);  // the running program brings its window forward
    // Otherwise the running program was ending to make way for this one.
  }

  log::install(make_logger(dirs));
  auto& logger = log::global();
  if (!private_data) logger.warn(log::TargetLib, "cannot make the data directory private: " + private_data.error().message);

  // The application lives until the process ends; std::exit below skips its
  // destructor on purpose so running jobs are not joined.
  auto* app = new App(logger, dirs);
  register_desktop_commands(*app);
  if (auto listening = claim.value().listen([app] { app->present_window(); }); !listening) {
    logger.warn(log::TargetLib, "a later start cannot reach this one: " + listening.error().message);
  }
  app->hand_over_data = [&claim](bool on) { claim.value().hand_over(on); };
  // Created before anything can replace the executable, so it captures the
  // path that an update replaces and a relaunch starts.
  auto* updater = new update::Updater(update::program_settings());
  update::add_update_operations(*app, *updater);

  ContextJob job{&logger, std::nullopt, {}, {}};
  if (auto started = platform::run_on_thread_with_stack(ContextStackBytes, &ContextJob::build, &job); !started) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", started.error().message.c_str());
    std::exit(EXIT_FAILURE);
  }
  if (!job.panic.empty()) {
    std::fprintf(stderr, "the generated context failed during creation: %s\n", job.panic.c_str());
    std::exit(ContextPanicExitCode);
  }
  if (job.icon.empty()) {
    std::fprintf(stderr, "bundle window icon\n");
    std::exit(EXIT_FAILURE);
  }

  shell::Context const context{*job.assets, job.icon, has_flag(AutomationFlag)};
  int const code = shell::run(*app, context);

  llm::shutdown_server(app->llm, logger);
  std::fflush(nullptr);
  // Worker threads may still be busy (the server's output reader logs its
  // last lines, a transfer waits on the network). std::exit would destroy the
  // static logger under them; every record is already flushed when written,
  // so the process ends without running static destructors.
  std::_Exit(code);
}

}  // namespace quorble
