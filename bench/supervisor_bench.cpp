// Driver for bench/supervisor_bench.sh: how long a local model server takes
// to answer /health with 200, started through the supervisor's llm_start and
// started directly, as the median of several runs of each.
//   supervisor_bench --sidecar-dir DIR --model FILE [--runs N]
// DIR holds the server as "llama-server".
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "llm/supervisor.h"

// The process environment, passed to posix_spawn so the directly started server inherits it.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// The time between health probes, so each measured time is at most about 2 ms past the first 200.
constexpr auto PollInterval = 2ms;
// A receive timeout for each probe, so a server that accepts but never replies cannot stall it;
// only whole seconds reach the timeval (1500ms would become 1 s).
constexpr auto ReplyTimeout = 1s;
// A bound on the wait for health; after it, the run exits with status 1.
constexpr auto GiveUpAfter = 120s;
constexpr int DefaultRuns = 5;

// runs is at least 1 once parse returns, so median never gets an empty vector.
struct Options {
  std::filesystem::path sidecar_dir;
  std::filesystem::path model;
  int runs = DefaultRuns;
};

// Owns one descriptor and closes it once on destruction; a negative value is never closed, and
// copying is deleted so no second owner can close it again.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd const&) = delete;
  Fd& operator=(Fd const&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// Port 0 asks bind for any free port; address and port are stored in network byte order.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  return addr;
}

// The HTTP status of GET /health, or nothing while the server does not answer.
std::optional<int> health_status(std::uint16_t port) {
  // SOCK_CLOEXEC keeps the probe socket out of any child spawned later.
  Fd const sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (sock.get() < 0) return std::nullopt;
  timeval const timeout{std::chrono::duration_cast<std::chrono::seconds>(ReplyTimeout).count(), 0};
  ::setsockopt(sock.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  auto const addr = loopback(port);
  // While the server is not listening yet, connect fails and the probe reports no answer.
  if (::connect(sock.get(), reinterpret_cast<sockaddr const*>(&addr), sizeof addr) != 0) return std::nullopt;
  std::string const request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  // MSG_NOSIGNAL turns a peer that already closed into a send error instead of a SIGPIPE that
  // would end the bench.
  if (::send(sock.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    return std::nullopt;
  }
  std::string reply;
  char buffer[512];
  // Reads only until the status line is complete; a close, an error or a timeout counts as no
  // answer.
  while (reply.find("\r\n") == std::string::npos) {
    ssize_t const n = ::recv(sock.get(), buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  // "HTTP/1.1 200 OK"
  auto const space = reply.find(' ');
  if (space == std::string::npos) return std::nullopt;
  // Parses the number after the first space: "HTTP/1.1 200 OK" gives 200, and non-numeric text
  // gives 0.
  return std::atoi(reply.c_str() + space + 1);
}

bool wait_healthy(std::uint16_t port) {
  auto const deadline = Clock::now() + GiveUpAfter;
  while (Clock::now() < deadline) {
    // An empty optional never equals 200, so no answer and statuses such as 503 both lead to
    // another poll.
    if (health_status(port) == 200) return true;
    std::this_thread::sleep_for(PollInterval);
  }
  return false;
}

// The kernel picks the port for the bound address; the socket closes on return, so the server can
// bind that port.
std::uint16_t free_port() {
  Fd const sock(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  auto addr = loopback(0);
  socklen_t len = sizeof addr;
  if (::bind(sock.get(), reinterpret_cast<sockaddr const*>(&addr), sizeof addr) != 0 ||
      ::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::perror("free port");
    std::exit(1);
  }
  return ntohs(addr.sin_port);
}

// Times from the call to llm::start until the first 200, so the supervisor's own start work is
// counted along with the server's load.
double through_supervisor(Options const& o) {
  quorble::log::Logger logger(quorble::log::Config{quorble::log::Level::Warn, {}, nullptr});
  auto const data = std::filesystem::temp_directory_path() / "quorble-supervisor-bench";
  // Lives to the end of the run: its destructor waits for the server's output
  // reader, which ends once the server is gone.
  quorble::App app(logger, quorble::AppDirs{data, data / "logs"});
  // Points llm::start at the given directory to find llama-server.
  app.sidecar_dir = o.sidecar_dir;

  auto const began = Clock::now();
  auto const started = quorble::llm::start(app.llm_context(), {{"modelId", "bench"}, {"modelPath", o.model.string()}});
  if (!started) {
    std::fprintf(stderr, "llm_start: %s\n", started.error().message.c_str());
    std::exit(1);
  }
  // The port comes from llm::start's answer, whether it was chosen there or given.
  bool const healthy = wait_healthy(started.value().at("port").get<std::uint16_t>());
  // The time is read before shutdown, so stopping the server is never counted.
  auto const took = Millis(Clock::now() - began).count();
  quorble::llm::shutdown_server(app.llm, logger);
  if (!healthy) {
    std::fprintf(stderr, "the server started by llm_start never became healthy\n");
    std::exit(1);
  }
  return took;
}

// Starts the same binary by hand with a fixed port, host and context size, to compare against the
// supervised start.
double directly(Options const& o) {
  auto const program = (o.sidecar_dir / "llama-server").string();
  auto const port = std::to_string(free_port());
  std::vector<std::string> args{program, "--model", o.model.string(), "--host", "127.0.0.1",
                                "--port", port,     "--ctx-size",       "4096"};
  std::vector<char*> argv;
  // The pointers point into args, which outlives the spawn; posix_spawn needs the trailing null.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The server's output goes to /dev/null, so it never mixes with the bench's lines.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The clock starts before the spawn, so process creation is counted, as it is in llm::start.
  auto const began = Clock::now();
  pid_t pid = 0;
  int const rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno, hence strerror(rc).
  if (rc != 0) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), std::strerror(rc));
    std::exit(1);
  }
  bool const healthy = wait_healthy(static_cast<std::uint16_t>(std::stoi(port)));
  auto const took = Millis(Clock::now() - began).count();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  if (!healthy) {
    std::fprintf(stderr, "the server started directly never became healthy\n");
    std::exit(1);
  }
  return took;
}

// Sorts a copy; for {3,1,2,4} the sorted middle pair 2 and 3 gives 2.5, and for an odd count the
// middle element is used.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto const m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

Options parse(int argc, char** argv) {
  Options o;
  // Reads flag and value in pairs; unknown flags are skipped with their value, and a last flag
  // with no value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string const flag = argv[i];
    if (flag == "--sidecar-dir") {
      o.sidecar_dir = argv[i + 1];
    } else if (flag == "--model") {
      o.model = argv[i + 1];
    } else if (flag == "--runs") {
      // A non-numeric or zero count gives atoi 0, raised to 1.
      o.runs = std::max(1, std::atoi(argv[i + 1]));
    }
  }
  if (o.sidecar_dir.empty() || o.model.empty()) {
    std::fprintf(stderr, "usage: supervisor_bench --sidecar-dir DIR --model FILE [--runs N]\n");
    std::exit(2);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  auto const o = parse(argc, argv);
  // The first start of each reads the server's files from disk; not counted.
  through_supervisor(o);
  directly(o);

  std::vector<double> supervised;
  std::vector<double> direct;
  for (int i = 0; i < o.runs; ++i) {
    // Alternating the order keeps drift from favouring one side.
    if (i % 2 == 0) {
      supervised.push_back(through_supervisor(o));
      direct.push_back(directly(o));
    } else {
      direct.push_back(directly(o));
      supervised.push_back(through_supervisor(o));
    }
    std::printf("run %d: llm_start %.1f ms, direct %.1f ms\n", i + 1, supervised.back(), direct.back());
  }
  double const s = median(supervised);
  double const d = median(direct);
  // A ratio above 1 means llm_start took longer than the direct start.
  std::printf("median of %d runs to /health 200: llm_start %.1f ms, direct start %.1f ms, ratio %.3f\n", o.runs, s, d,
              s / d);
  return 0;
}
