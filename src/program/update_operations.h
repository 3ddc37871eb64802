#pragma once
// The update facility as shell operations of the page: "updater.check" and
// "updater.download_and_install" (progress as "updater-progress" host events).

#include "app/app.h"
#include "update/updater.h"

namespace quorble::update {

void add_update_operations(App& app, Updater& updater);

}  // namespace quorble::update
