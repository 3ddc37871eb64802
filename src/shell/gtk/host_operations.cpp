#include <glib.h>

#include <string>
#include <vector>

#include "app_config.h"
#include "platform/program.h"
#include "shell/gtk/image_data.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/notifications.h"
#include "shell/gtk/shell_operations.h"
#include "shell/gtk/tray.h"

namespace quorble::shell::gtk {

namespace {

constexpr char const* SelfExecutable = "/proc/self/exe";
constexpr char const* PermissionGranted = "granted";

Result<json> exit_with(MainLoop& loop, json const& args) {
  loop.request_exit(args.value("code", 0));
  return json(nullptr);
}

// Started through /proc/self/exe, not argv[0], which may be relative to a
// directory we are no longer in or a bare name looked up in PATH. After an
// update that link names the old, deleted file, so the updater's own relaunch
// (which knows the path it installed to) goes first when there is one.
Result<json> restart(App& app, MainLoop& loop) {
  // The successor must not find this program still answering for the data directory.
  auto const hand_over = [&app](bool on) {
    if (app.hand_over_data) app.hand_over_data(on);
  };
  hand_over(true);
  if (app.relaunch) {
    if (auto started = app.relaunch(); !started) {
      hand_over(false);
      return fail("process.restart: " + started.error().message);
    }
    loop.request_exit(0);
    return json(nullptr);
  }
  auto const arguments = platform::command_line();
  std::vector<char*> argv{const_cast<char*>(SelfExecutable)};
  for (auto const& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  GError* raw = nullptr;
  bool const spawned = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_FILE_AND_ARGV_ZERO, nullptr, nullptr,
                                     nullptr, &raw) != FALSE;
  GErrorPtr const error(raw);
  if (!spawned) {
    hand_over(false);
    return fail(std::string("process.restart: ") + error->message);
  }
  loop.request_exit(0);
  return json(nullptr);
}

// A click brings the window forward, as one on the page's own notifications does.
Result<json> notify(App& app, Notifications& notifications, json const& args) {
  Notifications::Handlers handlers{.clicked = [&app](std::string const&) { app.present_window(); }, .closed = {}};
  if (auto shown = notifications.show(args.at("title").get<std::string>(), args.value("body", std::string()),
                                      std::move(handlers));
      !shown) {
    return shown.error();
  }
  return json(nullptr);
}

Result<json> tray_by_id(json const& args) {
  auto const& id = args.at("id").get_ref<std::string const&>();
  return id == config::TrayIconId ? json(id) : json(nullptr);
}

Result<json> set_tray_icon(Tray& tray, json const& args) {
  auto const& id = args.at("id").get_ref<std::string const&>();
  if (id != config::TrayIconId) return fail("tray.set_icon: no tray icon " + id);
  std::optional<std::vector<std::uint8_t>> png;
  if (auto const found = args.find("png"); found != args.end()) {
    auto decoded = decode_base64(found->get_ref<std::string const&>());
    if (!decoded) return fail("tray.set_icon: " + decoded.error().message);
    png = std::move(decoded).value();
  }
  if (auto set = tray.set_icon(png); !set) return fail("tray.set_icon: " + set.error().message);
  return json(nullptr);
}

}  // namespace

void add_host_operations(OperationRegistrar& registrar, App& app, MainLoop& loop, Tray& tray,
                         Notifications& notifications) {
  auto const constant = [](json value) { return [value](json const&) -> Result<json> { return value; }; };
  registrar.add({"app.version", {}, Runs::Sync, constant(std::string(config::Version))});
  registrar.add({"app.name", {}, Runs::Sync, constant(std::string(config::ProductName))});
  registrar.add({"app.identifier", {}, Runs::Sync, constant(std::string(config::Identifier))});

  registrar.add({"process.exit", {optional_int("code", I32Range)}, Runs::Sync,
                 [&loop](json const& args) { return exit_with(loop, args); }});
  registrar.add({"process.restart", {}, Runs::Sync, [&app, &loop](json const&) { return restart(app, loop); }});

  // Linux has no per-application notification permission to ask for.
  registrar.add({"notification.is_permission_granted", {}, Runs::Sync, constant(true)});
  registrar.add({"notification.request_permission", {}, Runs::Sync, constant(PermissionGranted)});
  for (char const* name : {"notification.notify", "notification.show"}) {
    registrar.add({name, {required_string("title"), optional_string("body")}, Runs::Sync,
                   [&app, &notifications](json const& args) { return notify(app, notifications, args); }});
  }

  registrar.add({"tray.get_by_id", {required_string("id")}, Runs::Sync, [](json const& args) { return tray_by_id(args); }});
  // The icon travels as Base64; a missing or null one puts the program's own back.
  registrar.add({"tray.set_icon", {required_string("id"), optional_string("png")}, Runs::Sync,
                 [&tray](json const& args) { return set_tray_icon(tray, args); }});
}

}  // namespace quorble::shell::gtk
