#pragma once
// Model file downloads into the models directory: part file, resume, digest
// check, rename; "download-progress" events while a transfer runs.

#include "download/download_state.h"

namespace quorble::download {

Result<json> start(Context const& context, json const& args);
Result<json> pause(Context const& context, json const& args);
Result<json> cancel(Context const& context, json const& args);
Result<json> remove(Context const& context, json const& args);
Result<json> status(Context const& context, json const& args);

}  // namespace quorble::download
