#pragma once
// Model file downloads into the models directory: part file, resume, digest
// check, rename; "download-progress" events while a transfer runs.

#include "lib/app.h"

namespace quorble::download {

Result<json> start(App& app, json const& args);
Result<json> pause(App& app, json const& args);
Result<json> cancel(App& app, json const& args);
Result<json> remove(App& app, json const& args);
Result<json> status(App& app, json const& args);

}  // namespace quorble::download
