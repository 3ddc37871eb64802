/*
 * Ties WebKit automation sessions to the single main view. When a session starts, it is given the
 * product's name and version and is told to hand out the existing view whenever it asks for a new
 * one. The view's close signal runs the caller's callback. The object passes itself as signal user
 * data, and its destructor disconnects those handlers from the context and the view.
 */
#include "shell/gtk/automation.h"

#include <string>

#include "app_config.h"
#include "shell/gtk/gobject_ptr.h"

namespace quorble::shell::gtk {

namespace {

struct VersionNumbers {
  guint64 major = 0;
  guint64 minor = 0;
  guint64 micro = 0;
};

// Reads up to three dot-separated decimal numbers and stops at the first part not followed by a
// dot, leaving any later parts at zero. For example, "1.4.2-beta" gives 1, 4, 2 and "2.x" gives 2,
// 0, 0.
VersionNumbers parse_version(std::string const& text) {
  VersionNumbers numbers;
  guint64* const parts[] = {&numbers.major, &numbers.minor, &numbers.micro};
  char const* cursor = text.c_str();
  for (guint64* part : parts) {
    char* end = nullptr;
    *part = g_ascii_strtoull(cursor, &end, 10);
    if (end == cursor || *end != '.') break;
    cursor = end + 1;
  }
  return numbers;
}

}  // namespace

Automation::Automation(WebKitWebContext* context, WebKitWebView* view, std::function<void()> on_view_closed)
    : context_(context), view_(view), on_view_closed_(std::move(on_view_closed)) {
  g_signal_connect(context_, "automation-started", G_CALLBACK(on_started), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_close), this);
}

Automation::~Automation() {
  g_signal_handlers_disconnect_by_data(context_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

void Automation::on_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  CHandle<WebKitApplicationInfo, webkit_application_info_unref> const info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), std::string(config::ProductName).c_str());
  auto const version = parse_version(std::string(config::Version));
  webkit_application_info_set_version(info.get(), version.major, version.minor, version.micro);
  webkit_automation_session_set_application_info(session, info.get());
  // Sessions end with the program, and this object lives as long as the loop runs.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_view), self);
}

WebKitWebView* Automation::on_create_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<Automation*>(self)->view_;
}

void Automation::on_close(WebKitWebView*, gpointer self) {
  if (auto const& closed = static_cast<Automation*>(self)->on_view_closed_) closed();
}

}  // namespace quorble::shell::gtk
