#pragma once
// Control records of running downloads, by model id.

#include <map>
#include <mutex>
#include <string>

namespace quorble::download {

struct DownloadControl {};

struct DownloadState {
  std::mutex mutex;
  std::map<std::string, DownloadControl> running;
};

}  // namespace quorble::download
