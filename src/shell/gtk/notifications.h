#pragma once
// Desktop notifications through libnotify (the session's notification
// daemon). Without a daemon, showing fails and the page gets the reason.

#include <string>

#include "lib/result.h"

namespace quorble::shell::gtk {

class Notifications {
 public:
  Notifications() = default;
  ~Notifications();
  Notifications(Notifications const&) = delete;
  Notifications& operator=(Notifications const&) = delete;

  Result<Unit> show(std::string const& title, std::string const& body);

 private:
  bool initialised_ = false;
};

}  // namespace quorble::shell::gtk
