#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app_config.h"
#include "app/shell.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/appearance.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/back_bar.h"
#include "shell/gtk/bridge.h"
#include "shell/gtk/launcher_badge.h"
#include "shell/gtk/main_loop.h"
#include "shell/gtk/navigation.h"
#include "shell/gtk/notifications.h"
#include "shell/gtk/page_notifications.h"
#include "shell/gtk/page_recovery.h"
#include "shell/gtk/resize_frame.h"
#include "shell/gtk/runtime_dir.h"
#include "shell/gtk/shell_operations.h"
#include "shell/gtk/tray.h"
#include "shell/gtk/web_context.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"
#include "shell/gtk/window_title.h"

namespace quorble::shell {

namespace {

// WebKit's network process commits localStorage writes 500 ms after the
// first write of a batch, and a closing host does not make it commit: the
// host stays a little longer so that what the page stored last is kept.
constexpr auto StorageCommitWait = std::chrono::milliseconds{700};

constexpr int QuitExitCode = 0;
constexpr int TerminatedExitCode = 0;  // asked to end, and ended cleanly
constexpr int AutomationEndedExitCode = 0;
constexpr int SetupFailedExitCode = 1;

std::string missing_display_reason() {
  char const* display = std::getenv("DISPLAY");
  char const* wayland = std::getenv("WAYLAND_DISPLAY");
  bool const unset = (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
  if (unset) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  char const* name = gdk_get_display_arg_name();
  return std::string("cannot open display ") + (name != nullptr ? name : display != nullptr ? display : wayland);
}

// Tasks posted once the shell is gone have nowhere to go; running them on
// the posting thread instead would touch GTK from a worker.
void drop_task(std::function<void()>) {}

// Takes the shell's hooks out of the application on every way out of run():
// the event sink refers to objects that live only that long.
class HooksInstalled {
 public:
  explicit HooksInstalled(App& app) : app_(app) { app_.set_main_poster(gtk::MainLoop::post); }
  ~HooksInstalled() {
    app_.set_window_presenter(nullptr);
    app_.set_theme_follower(nullptr);
    app_.set_event_sink(nullptr);
    app_.set_main_poster(drop_task);
  }
  HooksInstalled(HooksInstalled const&) = delete;
  HooksInstalled& operator=(HooksInstalled const&) = delete;

 private:
  App& app_;
};

}  // namespace

int run(App& app, Context const& context) {
  g_set_prgname(std::string(config::PackageName).c_str());
  g_set_application_name(std::string(config::ProductName).c_str());
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    std::fprintf(stderr, "%s needs a graphical display: %s\n", std::string(config::ProductName).c_str(),
                 missing_display_reason().c_str());
    return NoDisplayExitCode;
  }

  // Before the window exists, so that its first frame is drawn in the theme the page chose last time.
  bool const desktop_dark = gtk::desktop_prefers_dark();
  gtk::follow_window_theme(read_window_theme(app.dirs.data), desktop_dark);

  gtk::MainLoop loop;
  loop.quit_on_termination_signals(TerminatedExitCode);
  HooksInstalled const hooks(app);

  gtk::MainWindow window(context.window_icon, app.logger, [&app](gtk::WindowGeometry const& geometry) {
    app.emit("window-resized", to_json(geometry));
  });
  app.set_window_presenter([&window] { window.show(); });

  auto const web_context = gtk::make_web_context(app.dirs.data, context.assets, context.automation);
  auto const content = gtk::GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  gtk::Bridge bridge(app, content.get());
  gtk::WebView view(web_context.get(), content.get(), context.automation);
  bridge.attach(view.get());
  app.set_event_sink([&bridge](std::string_view event, json const& payload) { bridge.deliver(event, payload); });

  // Loading the start page is the way back; the rules end the sign-in once the app shows.
  gtk::BackBar back_bar(window.get(), {.back = [&view] { webkit_web_view_load_uri(view.get(), gtk::AppStartUri); },
                                       .close = [&window] { window.hide(); },
                                       .toggle_maximize = [&window] { window.toggle_maximize(); }});
  bool away_from_app = false;
  gtk::Navigation page_rules(view.get(), navigation::configured_sign_in_pages(), app.logger,
                             [&back_bar, &view, &away_from_app](bool away) {
                               away_from_app = away;
                               back_bar.set_shown(away);
                               view.set_app_background(!away);
                             });
  gtk::PageRecovery page_recovery(view.get(), app.logger);
  app.set_theme_follower([&view, &away_from_app, desktop_dark](WindowTheme theme) {
    gtk::follow_window_theme(theme, desktop_dark);
    view.set_app_background(!away_from_app);
  });
  gtk::ResizeFrame frame(window.get(), GTK_WIDGET(view.get()));
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), back_bar.widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), page_recovery.widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), frame.widget(), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window.get()), column);

  std::optional<gtk::Automation> automation;
  if (context.automation) {
    automation.emplace(web_context.get(), view.get(), [&loop] { loop.request_exit(AutomationEndedExitCode); });
  }

  gtk::RuntimeDir const runtime_files;
  gtk::Tray tray(runtime_files, context.window_icon, app.logger,
                 {.open = [&window] { window.show(); }, .quit = [&loop] { loop.request_exit(QuitExitCode); }});
  if (auto made = tray.created(); !made) {
    std::fprintf(stderr, "%s could not start: tray icon: %s\n", std::string(config::ProductName).c_str(),
                 made.error().message.c_str());
    app.logger.error(log::TargetLib, "tray icon: " + made.error().message);
    return SetupFailedExitCode;
  }
  gtk::Notifications notifications;
  gtk::PageNotifications page_notifications(web_context.get(), view.get(), notifications, app.logger,
                                            [&window](std::string const& token) { window.show(token); });
  gtk::WindowTitle const window_title(window.get(), view.get());
  gtk::LauncherBadge launcher_badge(app.logger);

  gtk::OperationRegistrar operations(app.shell_operations);
  gtk::add_window_operations(operations, window, view, launcher_badge);
  gtk::add_host_operations(operations, app, loop, tray, notifications);

  webkit_web_view_load_uri(view.get(), gtk::AppStartUri);
  gtk_widget_show_all(GTK_WIDGET(window.get()));
  app.logger.info(log::TargetLib, "Quorble desktop started (version " + std::string(config::Version) + ")");

  int const code = loop.run();
  // The window goes at once and the page after it; the host itself lingers
  // for StorageCommitWait.
  window.hide();
  bridge.attach(nullptr);
  view.close();
  gtk::MainLoop::run_for(StorageCommitWait);
  return code;
}

}  // namespace quorble::shell
