/*
 * Shows desktop notifications through libnotify and maps each one to a numeric id with its click
 * and close handlers. The library is initialised on first show. Each show escapes the body when
 * the server reads markup, then creates or updates a notification and attaches a single default
 * action. Before an entry is dropped, its signals are disconnected and its actions cleared, so no
 * callback reaches a removed entry.
 */
#include "shell/gtk/notifications.h"

#include <cstring>
#include <utility>

#include "app_config.h"

namespace quorble::shell::gtk {

namespace {

constexpr char const* DefaultAction = "default";
constexpr char const* DefaultActionLabel = "Open";
constexpr char const* BodyMarkupCapability = "body-markup";

// Asked each time: the session's notification server may have been replaced
// since the last notification.
bool server_reads_body_markup() {
  // The capability list belongs to the caller and is freed with its strings below.
  GList* caps = notify_get_server_caps();
  bool found = false;
  for (GList* cap = caps; cap != nullptr; cap = cap->next) {
    if (std::strcmp(static_cast<char const*>(cap->data), BodyMarkupCapability) == 0) found = true;
  }
  g_list_free_full(caps, g_free);
  return found;
}

std::string body_for_server(std::string const& body) {
  // Escaping turns "<b>" into "&lt;b&gt;", which the server then shows as literal text.
  if (body.empty() || !server_reads_body_markup()) return body;
  GCharPtr const escaped(g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size())));
  return escaped.get();
}

}  // namespace

Notifications::~Notifications() {
  for (auto& [id, shown] : shown_) {
    g_signal_handlers_disconnect_by_data(shown.notification.get(), this);
    notify_notification_clear_actions(shown.notification.get());
  }
  shown_.clear();
  // notify_uninit pairs only with a successful notify_init.
  if (initialised_) notify_uninit();
}

Result<Unit> Notifications::initialise() {
  // Initialised on first use: it connects to the session bus, which most
  // runs never need.
  if (!initialised_) initialised_ = notify_init(std::string(config::ProductName).c_str()) != FALSE;
  // A failed init leaves initialised_ false, so the next show tries again.
  if (!initialised_) return fail("notifications are not available");
  return Unit{};
}

Result<Notifications::Id> Notifications::show(std::string const& title, std::string const& body, Handlers handlers,
                                              Id replacing) {
  if (auto ready = initialise(); !ready) return ready.error();
  std::string const text = body_for_server(body);
  char const* const shown_body = text.empty() ? nullptr : text.c_str();

  Id id = 0;
  NotifyNotification* notification = nullptr;
  // A replacing id of 0, or one that has already closed, falls through to a new notification.
  if (auto const found = shown_.find(replacing); replacing != 0 && found != shown_.end()) {
    id = replacing;
    notification = found->second.notification.get();
    notify_notification_update(notification, title.c_str(), shown_body, nullptr);
    // Actions are cleared before the default one is added below, so an updated notification
    // carries one Open action.
    notify_notification_clear_actions(notification);
    found->second.handlers = std::move(handlers);
  } else {
    // Ids start at 1 and only grow, so 0 never names a shown notification.
    id = next_id_++;
    auto made = GObjectPtr<NotifyNotification>::adopt(notify_notification_new(title.c_str(), shown_body, nullptr));
    notification = made.get();
    g_signal_connect(notification, "closed", G_CALLBACK(on_closed), this);
    shown_.emplace(id, Shown{std::move(made), std::move(handlers)});
  }
  notify_notification_add_action(notification, DefaultAction, DefaultActionLabel, on_default_action, this, nullptr);

  GError* raw = nullptr;
  bool const sent = notify_notification_show(notification, &raw) != FALSE;
  GErrorPtr const error(raw);
  if (!sent) {
    g_signal_handlers_disconnect_by_data(notification, this);
    notify_notification_clear_actions(notification);
    // A failed show drops the entry, including one being replaced, and the caller gets the error.
    shown_.erase(id);
    return fail(std::string("notification not shown: ") + (error ? error->message : "unknown error"));
  }
  return id;
}

void Notifications::close(Id id) {
  auto const found = shown_.find(id);
  if (found == shown_.end()) return;
  // Moved out first, so the pointer keeps the object alive for the close call after the map entry
  // is gone.
  auto const notification = std::move(found->second.notification);
  shown_.erase(found);
  // Disconnected before closing, so on_closed never runs the closed handler for this one.
  g_signal_handlers_disconnect_by_data(notification.get(), this);
  notify_notification_clear_actions(notification.get());
  // Gone already, or no server: nothing left to take down.
  notify_notification_close(notification.get(), nullptr);
}

Notifications::Shown* Notifications::find(NotifyNotification* notification, Id* id) {
  for (auto& [key, shown] : shown_) {
    if (shown.notification.get() == notification) {
      *id = key;
      return &shown;
    }
  }
  return nullptr;
}

void Notifications::on_default_action(NotifyNotification* notification, char*, gpointer self) {
  Id id = 0;
  auto* shown = static_cast<Notifications*>(self)->find(notification, &id);
  if (shown == nullptr || !shown->handlers.clicked) return;
  char const* token = notify_notification_get_activation_token(notification);
  // A copy: the handler may close or replace this very notification.
  auto const clicked = shown->handlers.clicked;
  clicked(token != nullptr ? token : "");
}

void Notifications::on_closed(NotifyNotification* notification, gpointer self) {
  auto& notifications = *static_cast<Notifications*>(self);
  Id id = 0;
  auto* shown = notifications.find(notification, &id);
  if (shown == nullptr) return;
  // Taken out because the erase below destroys the Shown that holds it; it runs only once the map
  // no longer holds this entry.
  auto const closed = std::move(shown->handlers.closed);
  g_signal_handlers_disconnect_by_data(notification, self);
  notify_notification_clear_actions(notification);
  // GObject holds the notification for the length of this signal.
  notifications.shown_.erase(id);
  if (closed) closed();
}

}  // namespace quorble::shell::gtk
