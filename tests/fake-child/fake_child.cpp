// A stand-in child process for the child-process and supervisor tests. It
// runs a list of actions, one per argument, e.g.
//   fake_child 'out:ready' 'err:bad \xff' 'exit:3'
// Started as a companion program it gets the server's arguments instead; it
// then records them and takes its actions from the file beside it named
// after it, one per line:
//   <program>.actions  actions to run (absent: the arguments are actions)
//   <program>.args     each start appends its arguments as one JSON array line
//
// Actions:
//   out:TEXT  err:TEXT    a line on stdout / stderr (\xHH, \t, \r, \\ escapes)
//   out-raw:TEXT          stdout text without a newline
//   count:N               N lines "line 0" .. on stdout
//   echo-stdin            copies stdin to stdout until end of file
//   err-stdin             copies stdin to stderr until end of file
//   big-pipe              makes the stdout pipe hold 1 MiB
//   ignore-term           ignores SIGTERM
//   grandchild:FILE       starts a process that sleeps for ever, writes its pid to FILE
//   sleep:MS  hang        sleeps; for ever
//   exit:N  raise:SIG     ends with a code / by a signal
#include <fcntl.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string unescape(std::string const& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char const c = text[++i];
    if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'r') {
      out += '\r';
    } else {
      out += c;
    }
  }
  return out;
}

std::string json_string(std::string const& s) {
  std::string out = "\"";
  for (unsigned char const c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void write_all(int fd, std::string const& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t const n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::_Exit(90);
    done += static_cast<std::size_t>(n);
  }
}

// One write per start, so a reader never sees half a line.
void record_args(std::string const& file, int argc, char** argv) {
  std::string line = "[";
  for (int i = 1; i < argc; ++i) line += (i > 1 ? "," : "") + json_string(argv[i]);
  line += "]\n";
  int const fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) std::_Exit(91);
  write_all(fd, line);
  ::close(fd);
}

void start_grandchild(std::string const& pid_file) {
  pid_t const pid = ::fork();
  if (pid < 0) std::_Exit(92);
  if (pid == 0) {
    for (;;) ::pause();
  }
  std::string const tmp = pid_file + ".tmp";
  std::ofstream(tmp) << pid << '\n';
  std::rename(tmp.c_str(), pid_file.c_str());  // the test never reads a half-written file
}

void run(std::string const& action) {
  auto const colon = action.find(':');
  std::string const verb = action.substr(0, colon);
  std::string const value = colon == std::string::npos ? "" : action.substr(colon + 1);
  if (verb == "out") {
    write_all(STDOUT_FILENO, unescape(value) + "\n");
  } else if (verb == "err") {
    write_all(STDERR_FILENO, unescape(value) + "\n");
  } else if (verb == "out-raw") {
    write_all(STDOUT_FILENO, unescape(value));
  } else if (verb == "count") {
    std::string all;
    for (int i = 0, n = std::stoi(value); i < n; ++i) all += "line " + std::to_string(i) + "\n";
    write_all(STDOUT_FILENO, all);
  } else if (verb == "echo-stdin") {
    char buf[4096];
    for (ssize_t n; (n = ::read(STDIN_FILENO, buf, sizeof buf)) > 0;) write_all(STDOUT_FILENO, std::string(buf, n));
  } else if (verb == "err-stdin") {
    char buf[4096];
    for (ssize_t n; (n = ::read(STDIN_FILENO, buf, sizeof buf)) > 0;) write_all(STDERR_FILENO, std::string(buf, n));
  } else if (verb == "big-pipe") {
    constexpr int PipeBytes = 1 << 20;
    if (::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, PipeBytes) < 0) std::_Exit(94);
  } else if (verb == "ignore-term") {
    std::signal(SIGTERM, SIG_IGN);
  } else if (verb == "grandchild") {
    start_grandchild(value);
  } else if (verb == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(value)));
  } else if (verb == "hang") {
    for (;;) ::pause();
  } else if (verb == "exit") {
    std::exit(std::stoi(value));
  } else if (verb == "raise") {
    std::signal(std::stoi(value), SIG_DFL);
    ::raise(std::stoi(value));
  } else {
    write_all(STDERR_FILENO, "fake_child: unknown action " + action + "\n");
    std::_Exit(93);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string const self = argv[0];
  std::vector<std::string> actions;
  if (std::ifstream script(self + ".actions"); script) {
    record_args(self + ".args", argc, argv);
    for (std::string line; std::getline(script, line);) {
      if (!line.empty()) actions.push_back(line);
    }
  } else {
    actions.assign(argv + 1, argv + argc);
  }
  for (auto const& action : actions) run(action);
  return 0;
}
