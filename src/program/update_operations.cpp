/*
 * Registers two asynchronous shell operations that forward to the given updater, and gives the app
 * a relaunch hook bound to it. Every lambda captures app and updater by reference, so both must
 * outlive the registered operations.
 */
#include "program/update_operations.h"

namespace quorble::update {

void add_update_operations(App& app, Updater& updater) {
  // Both wait on the network and the disk, so they run on a worker.
  app.shell_operations.add({"updater.check", {}, Runs::Async, [&updater](json const&) -> Result<json> {
                              auto found = updater.check();
                              if (!found) return found.error();
                              return update_record(found.value());
                            }});
  app.shell_operations.add({"updater.download_and_install", {}, Runs::Async, [&app, &updater](json const&) -> Result<json> {
                              // Each download event reaches the page as a progress host event
                              // while the install runs; success answers with JSON null.
                              auto installed = updater.download_and_install([&app](DownloadEvent const& event) {
                                app.emit(ProgressEvent, event_payload(event));
                              });
                              if (!installed) return installed.error();
                              return json(nullptr);
                            }});
  app.relaunch = [&updater] { return updater.relaunch(); };
}

}  // namespace quorble::update
