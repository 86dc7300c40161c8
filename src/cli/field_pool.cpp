// Starting, feeding and replacing the worker processes of a field run.
#include "cli/field_pool.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace lkrva::cli {

namespace {

struct Process {
  pid_t pid = -1;
  int to = -1;                           // its standard input
  int from = -1;                         // its standard output
  std::string pending;                   // output not yet a whole line
  std::optional<std::size_t> job;        // the index of the job it holds
  std::optional<WellOutcome> committed;  // its job's run completed; the bottom comes next
};

std::string Errno(const char* doing) { return std::string(doing) + ": " + std::strerror(errno); }

Process Start(const std::vector<std::string>& command, const std::string& table_line) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error(Errno("cannot make a pipe"));
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error(Errno("cannot make a pipe"));
  }
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(Errno("cannot start a worker"));
  if (pid == 0) {
    // dup2 clears close-on-exec on the copies.
    if (dup2(in[0], STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  Process p;
  p.pid = pid;
  p.to = in[1];
  p.from = out[0];
  // A worker reads its table before anything else; a pipe holds the line.
  if (write(p.to, table_line.data(), table_line.size()) !=
      static_cast<ssize_t>(table_line.size())) {
    // It died already; its end of output says so.
  }
  return p;
}

/// How a process ended, in words.
std::string HowItEnded(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = sigdescr_np(sig);
    return "was killed by signal " + std::to_string(sig) +
           (name != nullptr ? " (" + std::string(name) + ")" : "");
  }
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

/// Ends a process: closes its pipes, kills it when asked, waits for it.
int Reap(Process& p, bool kill_it) {
  if (p.to >= 0) close(p.to);
  if (p.from >= 0) close(p.from);
  p.to = p.from = -1;
  if (kill_it) kill(p.pid, SIGKILL);
  int status = 0;
  while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
  }
  p.pid = -1;
  return status;
}

bool Send(Process& p, const std::string& line) {
  std::size_t at = 0;
  while (at < line.size()) {
    const ssize_t n = write(p.to, line.data() + at, line.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

/// The processes; every one left is killed and waited for when this goes.
class Pool {
 public:
  ~Pool() {
    for (Process& p : procs)
      if (p.pid > 0) Reap(p, true);
  }
  std::vector<Process> procs;
};

}  // namespace

void RunWellJobs(const std::vector<std::string>& command, const FieldTable& table, int workers,
                 const std::vector<WellJob>& jobs,
                 const std::function<void(const WellOutcome&)>& on_outcome) {
  if (jobs.empty()) return;
  // A worker gone while a job is written to it must not kill the tool.
  signal(SIGPIPE, SIG_IGN);
  const std::string table_line = FormatTable(table);
  const std::size_t count =
      std::min(jobs.size(), static_cast<std::size_t>(workers < 1 ? 1 : workers));
  Pool pool;
  for (std::size_t i = 0; i < count; ++i) pool.procs.push_back(Start(command, table_line));

  std::size_t next = 0, finished = 0;
  int deaths_without_a_well = 0;  // in a row
  // Hands `p` the next job, if any; a worker that is gone tells the job's
  // fate by the end of its output, read below.
  const auto feed = [&](Process& p) {
    if (p.pid <= 0 || p.job || next == jobs.size()) return;
    p.job = next;
    Send(p, FormatJob(jobs[next]));
    ++next;
  };
  while (finished < jobs.size()) {
    for (Process& p : pool.procs) feed(p);
    std::vector<pollfd> fds;
    std::vector<Process*> polled;
    for (Process& p : pool.procs) {
      if (p.pid <= 0) continue;
      fds.push_back({p.from, POLLIN, 0});
      polled.push_back(&p);
    }
    if (fds.empty()) throw std::runtime_error("no worker is left to compute the wells");
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(Errno("cannot wait for the workers"));
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      Process& p = *polled[i];
      char buffer[4096];
      const ssize_t n = read(p.from, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        p.pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = p.pending.find('\n')) != std::string::npos) {
          const std::string line = p.pending.substr(0, nl);
          p.pending.erase(0, nl + 1);
          const std::vector<std::string> f = SplitLine(line);
          if (!f.empty() && f[0] == "setup")
            throw std::runtime_error("a worker could not start: " +
                                     (f.size() > 1 ? f[1] : std::string("no cause given")));
          std::optional<WellOutcome> o;
          if (p.committed) {
            if (!ParseBottom(line, *p.committed)) continue;
            o = std::move(p.committed);
            p.committed.reset();
          } else {
            o = ParseOutcome(line);
            if (!o || !p.job || jobs[*p.job].id != o->id) continue;
            if (o->completed) {
              p.committed = std::move(o);  // done when its bottom station comes
              continue;
            }
          }
          p.job.reset();
          ++finished;
          deaths_without_a_well = 0;
          // The worker goes on while the outcome is recorded (an fsync).
          feed(p);
          on_outcome(*o);
        }
        continue;
      }
      // End of its output: the worker is gone.
      const std::optional<std::size_t> held = p.job;
      std::optional<WellOutcome> committed = std::move(p.committed);
      p.job.reset();
      p.committed.reset();
      const int status = Reap(p, false);
      if (committed) {
        // Computed and committed; only its bottom station is unknown.
        ++finished;
        on_outcome(*committed);
      } else if (held) {
        WellOutcome o;
        o.id = jobs[*held].id;
        o.cause = "the worker process computing it " + HowItEnded(status) +
                  " before the run ended; a run is committed only as a whole, so the well was "
                  "left as it was (unless the commit had just ended: then it is complete)";
        ++finished;
        on_outcome(o);
      }
      if (++deaths_without_a_well >= 3)
        throw std::runtime_error("three workers in a row died before finishing a well; the last " +
                                 HowItEnded(status));
      if (next < jobs.size()) p = Start(command, table_line);
    }
  }
}

}  // namespace lkrva::cli
