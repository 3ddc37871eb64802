#pragma once
// One HTTP transfer of a model file into its part file: resume by range,
// progress events, pause and cancel between body pieces, digest check, and the
// rename that makes the file final.

#include <cstdint>
#include <optional>
#include <string>

#include "download/download_state.h"
#include "download/model_files.h"
#include "platform/http_get.h"

namespace quorble::download {

inline constexpr std::string_view ProgressEvent = "download-progress";

struct TransferRequest {
  std::string model_id;
  std::string url;
  ModelPaths paths;
  // Bytes already in the part file to ask the server to continue after; 0 for all.
  std::uint64_t resume_offset = 0;
  // The client's figure, used when the server states no length.
  std::uint64_t declared_total = 0;
  std::optional<std::string> sha256;
  platform::HttpOptions limits;
};

enum class Ending { Completed, Paused, Cancelled };

// Runs on the calling thread until the body ends, fails, or `control` asks to
// pause or cancel. Failure texts are what the page receives.
Result<Ending> run_transfer(Context const& context, TransferRequest const& request, ControlCell const& control);

}  // namespace quorble::download
