/*
 * Shows an unread count on the launcher by emitting a session-bus signal. Calls to set() are
 * coalesced into one idle callback, which sends the newest count only when it differs from the
 * last one sent. The bus is connected on first publish, and a failed connection is remembered. On
 * destruction a pending callback is dropped and a shown count is cleared.
 */
#include "shell/gtk/launcher_badge.h"

#include <string>

#include "app_config.h"

namespace quorble::shell::gtk {

namespace {

constexpr char const* EntryPath = "/com/quorble/desktop/LauncherEntry";
constexpr char const* EntryInterface = "com.canonical.Unity.LauncherEntry";
constexpr char const* UpdateSignal = "Update";

std::string application_uri() { return "application://" + std::string(config::PackageName) + ".desktop"; }

}  // namespace

LauncherBadge::LauncherBadge(log::Logger& logger) : log_(logger) {}

// A dock keeps the last count it was sent after the program has gone.
LauncherBadge::~LauncherBadge() {
  // The idle source holds a raw this, so it must not fire after destruction.
  if (idle_source_ != 0) g_source_remove(idle_source_);
  if (sent_ == 0 || !bus_) return;
  publish(0);
  // Flushed so the clearing signal leaves before the connection is released with this object.
  g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
}

void LauncherBadge::set(std::optional<long long> count) {
  // Negative counts become 0; set(5) then set(3) before the loop is idle sends only 3.
  wanted_ = count.value_or(0) > 0 ? *count : 0;
  if (idle_source_ == 0) idle_source_ = g_idle_add(on_idle, this);
}

gboolean LauncherBadge::on_idle(gpointer self) {
  auto& badge = *static_cast<LauncherBadge*>(self);
  // Cleared first, so a set() from here on schedules a new callback.
  badge.idle_source_ = 0;
  if (badge.wanted_ != badge.sent_) badge.publish(badge.wanted_);
  return G_SOURCE_REMOVE;
}

GDBusConnection* LauncherBadge::bus() {
  if (bus_ || bus_failed_) return bus_.get();
  GError* raw = nullptr;
  bus_ = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr const error(raw);
  if (!bus_) {
    // Asked once: a desktop without a session bus has no launcher to show it either.
    bus_failed_ = true;
    log_.debug(log::TargetLib, std::string("launcher badge: no session bus: ") + (error ? error->message : "unknown"));
  }
  return bus_.get();
}

void LauncherBadge::publish(long long count) {
  GDBusConnection* connection = bus();
  if (connection == nullptr) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(count > 0 ? TRUE : FALSE));
  std::string const uri = application_uri();
  GError* raw = nullptr;
  bool const sent = g_dbus_connection_emit_signal(connection, nullptr, EntryPath, EntryInterface, UpdateSignal,
                                                  g_variant_new("(sa{sv})", uri.c_str(), &properties), &raw) != FALSE;
  GErrorPtr const error(raw);
  if (sent) {
    // Only a delivered signal updates sent_, so after a failure the next idle callback tries the
    // count again.
    sent_ = count;
  } else {
    log_.debug(log::TargetLib, std::string("launcher badge: ") + (error ? error->message : "not sent"));
  }
}

}  // namespace quorble::shell::gtk
