#include <windows.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/child_events.h"
#include "platform/child_process.h"
#include "platform/windows/win_handle.h"

namespace quorble::platform {

namespace {

constexpr DWORD ReadChunkBytes = 64 * 1024;
constexpr DWORD PipeBufferBytes = 64 * 1024;
constexpr wchar_t const* ExecutableSuffix = L".exe";
// The child's exit code after terminate(), as a killed Linux child reports
// a signal.
constexpr UINT TerminatedExitCode = 1;

std::wstring command_line(std::filesystem::path const& program, std::vector<std::string> const& args) {
  std::wstring line;
  append_quoted_argument(line, program.wstring());
  for (auto const& arg : args) {
    line += L' ';
    append_quoted_argument(line, widen(arg));
  }
  return line;
}

struct PipeEnds {
  UniqueHandle ours;
  UniqueHandle theirs;  // inheritable
};

// Output pipes are named pipes so that our end can be read with overlapped
// I/O: one thread then waits for output and for the exit together.
Result<PipeEnds> make_output_pipe() {
  static std::atomic<unsigned> serial{0};
  std::wstring const name = L"\\\\.\\pipe\\quorble-child-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(serial++);
  UniqueHandle ours(::CreateNamedPipeW(name.c_str(),
                                       PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                       0, PipeBufferBytes, 0, nullptr));
  if (!ours) return fail(last_error_text());
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle theirs(
      ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!theirs) return fail(last_error_text());
  return PipeEnds{std::move(ours), std::move(theirs)};
}

Result<PipeEnds> make_input_pipe() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, &inherit, PipeBufferBytes)) return fail(last_error_text());
  PipeEnds ends{UniqueHandle(write), UniqueHandle(read)};
  if (!::SetHandleInformation(ends.ours.get(), HANDLE_FLAG_INHERIT, 0)) return fail(last_error_text());
  return ends;
}

Result<UniqueHandle> open_null_input() {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!nul) return fail(last_error_text());
  return nul;
}

Result<UniqueHandle> make_kill_on_close_job() {
  UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!job) return fail(last_error_text());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    return fail(last_error_text());
  }
  return job;
}

// Restricts what the child inherits to its three standard handles, so a
// pipe another thread is making at the same moment never leaks into it.
class InheritList {
 public:
  InheritList() = default;
  InheritList(InheritList const&) = delete;
  InheritList& operator=(InheritList const&) = delete;
  ~InheritList() {
    if (initialized_) ::DeleteProcThreadAttributeList(get());
  }

  Result<Unit> init(std::array<HANDLE, 3> handles) {
    handles_ = handles;
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    if (!::InitializeProcThreadAttributeList(get(), 1, 0, &size)) return fail(last_error_text());
    initialized_ = true;
    if (!::UpdateProcThreadAttribute(get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                     sizeof(HANDLE) * handles_.size(), nullptr, nullptr)) {
      return fail(last_error_text());
    }
    return Unit{};
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()); }

 private:
  std::vector<unsigned char> storage_;
  std::array<HANDLE, 3> handles_{};  // the list points here
  bool initialized_ = false;
};

}  // namespace

// --- the event stream ---------------------------------------------------------

namespace {

struct WindowsChildEvents final : ChildEvents::Impl {
  struct Stream {
    UniqueHandle pipe;
    UniqueHandle ready;  // the overlapped read's event
    OVERLAPPED overlapped{};
    std::array<char, ReadChunkBytes> buffer{};
    bool pending = false;
    ChildStream which = ChildStream::Stdout;
  };

  UniqueHandle process;
  std::array<Stream, 2> streams;

  WindowsChildEvents() : ChildEvents::Impl(/*strip_cr=*/true) {
    streams[1].which = ChildStream::Stderr;
  }

  // A read still in flight writes into this object: it must be over before
  // the memory goes.
  ~WindowsChildEvents() override {
    for (auto& s : streams) cancel_read(s);
  }

  void feed(Stream& s, DWORD got) { events.output(s.which, std::string_view(s.buffer.data(), got)); }

  void close_stream(Stream& s) {
    events.output_ended(s.which);
    s.pipe.reset();
  }

  void read_failed(Stream& s, DWORD err) {
    if (err != ERROR_BROKEN_PIPE && err != ERROR_HANDLE_EOF && err != ERROR_OPERATION_ABORTED) {
      events.read_error(win_error_text(err));
    }
    close_stream(s);
  }

  // Starts reads until one stays in flight, taking what is there at once.
  void start_read(Stream& s) {
    while (s.pipe) {
      ::ResetEvent(s.ready.get());
      s.overlapped = OVERLAPPED{};
      s.overlapped.hEvent = s.ready.get();
      if (!::ReadFile(s.pipe.get(), s.buffer.data(), ReadChunkBytes, nullptr, &s.overlapped)) {
        DWORD const err = ::GetLastError();
        if (err == ERROR_IO_PENDING) {
          s.pending = true;
          return;
        }
        read_failed(s, err);
        return;
      }
      DWORD got = 0;
      if (!::GetOverlappedResult(s.pipe.get(), &s.overlapped, &got, FALSE)) {
        read_failed(s, ::GetLastError());
        return;
      }
      feed(s, got);
    }
  }

  // A read in flight has finished (or, with `wait`, is made to finish).
  void complete_read(Stream& s, bool wait) {
    DWORD got = 0;
    s.pending = false;
    if (!::GetOverlappedResult(s.pipe.get(), &s.overlapped, &got, wait ? TRUE : FALSE)) {
      read_failed(s, ::GetLastError());
      return;
    }
    feed(s, got);
  }

  void cancel_read(Stream& s) {
    if (!s.pending || !s.pipe) return;
    ::CancelIoEx(s.pipe.get(), &s.overlapped);
    DWORD got = 0;
    // Data that arrived before the cancellation still counts.
    if (::GetOverlappedResult(s.pipe.get(), &s.overlapped, &got, TRUE)) feed(s, got);
    s.pending = false;
  }

  // The child has ended: take what it wrote before, which is all in the
  // pipes by now. Whatever it left running may keep the pipes open and keep
  // writing, so read only what is there at this moment.
  void finish() {
    for (auto& s : streams) {
      cancel_read(s);
      DWORD available = 0;
      while (s.pipe && ::PeekNamedPipe(s.pipe.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        ::ResetEvent(s.ready.get());
        s.overlapped = OVERLAPPED{};
        s.overlapped.hEvent = s.ready.get();
        DWORD got = 0;
        DWORD const want = std::min(available, ReadChunkBytes);
        if (!::ReadFile(s.pipe.get(), s.buffer.data(), want, nullptr, &s.overlapped) &&
            ::GetLastError() != ERROR_IO_PENDING) {
          break;
        }
        if (!::GetOverlappedResult(s.pipe.get(), &s.overlapped, &got, TRUE) || got == 0) break;
        feed(s, got);
      }
      if (s.pipe) close_stream(s);
    }
    Terminated end;
    DWORD code = 0;
    if (::GetExitCodeProcess(process.get(), &code)) end.code = static_cast<int>(code);
    events.terminated(end);
  }

  void pump() override {
    std::array<HANDLE, 3> waits{};
    std::array<Stream*, 3> owners{};
    DWORD count = 0;
    for (auto& s : streams) {
      if (!s.pipe || !s.pending) continue;
      waits[count] = s.ready.get();
      owners[count++] = &s;
    }
    // Output first: when both are signalled the lowest index wins.
    waits[count] = process.get();
    owners[count++] = nullptr;
    DWORD const woke = ::WaitForMultipleObjects(count, waits.data(), FALSE, INFINITE);
    if (woke >= WAIT_OBJECT_0 + count) {
      events.read_error(last_error_text());
      ::WaitForSingleObject(process.get(), INFINITE);
      finish();
      return;
    }
    Stream* const s = owners[woke - WAIT_OBJECT_0];
    if (s == nullptr) {
      finish();
      return;
    }
    complete_read(*s, false);
    start_read(*s);
  }
};

}  // namespace

// --- the handle ---------------------------------------------------------------

struct Child::Impl {
  UniqueHandle process;
  // Everything the child starts joins its job; closing the job's last
  // handle ends them all.
  UniqueHandle job;
  DWORD pid = 0;
  std::mutex stdin_mutex;
  UniqueHandle stdin_pipe;
  // Dropping the handle closes the job, which ends the child and all it
  // started (the job kills on close).
};

Child::Child(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Child::~Child() = default;
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

std::int64_t Child::pid() const { return impl_->pid; }

Result<Unit> Child::terminate() {
  // A job whose processes have all ended is terminated without complaint.
  if (!::TerminateJobObject(impl_->job.get(), TerminatedExitCode)) return fail(last_error_text());
  return Unit{};
}

Result<Unit> Child::write_stdin(std::string_view bytes) {
  std::lock_guard lock(impl_->stdin_mutex);
  if (!impl_->stdin_pipe) return fail("standard input is not open");
  while (!bytes.empty()) {
    DWORD written = 0;
    auto const want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), PipeBufferBytes));
    if (!::WriteFile(impl_->stdin_pipe.get(), bytes.data(), want, &written, nullptr)) return fail(last_error_text());
    bytes.remove_prefix(written);
  }
  return Unit{};
}

void Child::close_stdin() {
  std::lock_guard lock(impl_->stdin_mutex);
  impl_->stdin_pipe.reset();
}

// --- starting -----------------------------------------------------------------

Result<Spawned> spawn(std::filesystem::path const& program, std::vector<std::string> const& args,
                      ChildOptions const& options) {
  auto out = make_output_pipe();
  if (!out) return out.error();
  auto err = make_output_pipe();
  if (!err) return err.error();
  UniqueHandle stdin_ours;
  UniqueHandle stdin_theirs;
  if (options.pipe_stdin) {
    auto in = make_input_pipe();
    if (!in) return in.error();
    stdin_ours = std::move(in.value().ours);
    stdin_theirs = std::move(in.value().theirs);
  } else {
    auto nul = open_null_input();
    if (!nul) return nul.error();
    stdin_theirs = std::move(nul).value();
  }
  auto job = make_kill_on_close_job();
  if (!job) return job.error();
  InheritList inherit;
  if (auto made = inherit.init({stdin_theirs.get(), out.value().theirs.get(), err.value().theirs.get()}); !made) {
    return made.error();
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = stdin_theirs.get();
  startup.StartupInfo.hStdOutput = out.value().theirs.get();
  startup.StartupInfo.hStdError = err.value().theirs.get();
  startup.lpAttributeList = inherit.get();

  std::wstring line = command_line(program, args);
  PROCESS_INFORMATION info{};
  // Suspended until it is in its job, so nothing it starts can escape.
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, nullptr, &startup.StartupInfo, &info)) {
    return fail(last_error_text());
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle const thread(info.hThread);
  if (!::AssignProcessToJobObject(job.value().get(), process.get())) {
    auto const text = last_error_text();
    ::TerminateProcess(process.get(), TerminatedExitCode);
    return fail(text);
  }
  ::ResumeThread(thread.get());

  // The child holds its own copies now; ours would keep the pipes from ever
  // reporting their end.
  out.value().theirs.reset();
  err.value().theirs.reset();
  stdin_theirs.reset();

  HANDLE events_process = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), process.get(), ::GetCurrentProcess(), &events_process, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    auto const text = last_error_text();
    ::TerminateJobObject(job.value().get(), TerminatedExitCode);
    return fail(text);
  }

  auto events = std::make_unique<WindowsChildEvents>();
  events->process.reset(events_process);
  std::array<PipeEnds*, 2> const pipes{&out.value(), &err.value()};
  for (std::size_t i = 0; i < 2; ++i) {
    auto& s = events->streams[i];
    s.pipe = std::move(pipes[i]->ours);
    s.ready.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!s.ready) {
      auto const text = last_error_text();
      ::TerminateJobObject(job.value().get(), TerminatedExitCode);
      return fail(text);
    }
  }
  for (auto& s : events->streams) events->start_read(s);

  auto child = std::make_unique<Child::Impl>();
  child->pid = info.dwProcessId;
  child->process = std::move(process);
  child->job = std::move(job).value();
  child->stdin_pipe = std::move(stdin_ours);
  return Spawned{Child(std::move(child)), ChildEvents(std::move(events))};
}

Result<std::filesystem::path> find_sidecar(std::filesystem::path const& dir, std::string_view name) {
  auto path = dir / widen(name);
  path += ExecutableSuffix;
  DWORD const attributes = ::GetFileAttributesW(path.c_str());
  auto const shown = narrow(path.wstring());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(shown + ": " + last_error_text());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return fail(shown + ": not a regular file");
  return path;
}

}  // namespace quorble::platform
