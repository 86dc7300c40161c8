// The state file of a field run.
#include "cli/field_state.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "cli/field_protocol.hpp"

namespace lkrva::cli {

namespace {

constexpr const char* kMagic = "lkrva field state 1";

void WriteAll(int fd, const std::string& text, const std::string& path) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    at += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0)
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace

std::string FieldState::DefaultPath(const std::string& table) {
  std::string name;
  for (char c : table) name += (c == '/' || c == '\\' || c == '"' || c == ' ') ? '_' : c;
  return "lkrva-field-" + name + ".state";
}

FieldState::FieldState(std::string path, std::string identity, bool resume)
    : path_(std::move(path)) {
  const std::string header = JoinLine({kMagic, identity});
  bool fresh = true;
  off_t complete = 0;  // bytes of the whole lines read
  if (resume) {
    std::ifstream in(path_);
    std::string line;
    if (in && std::getline(in, line)) {
      const std::vector<std::string> f = SplitLine(line);
      if (f.size() != 2 || f[0] != kMagic)
        throw std::invalid_argument("--resume: " + path_ + " is no state file of lkrva field");
      if (f[1] != identity)
        throw std::invalid_argument("--resume: " + path_ + " records another field run (" + f[1] +
                                    "), not this one (" + identity +
                                    "); delete it or name another with --state");
      fresh = false;
      complete = static_cast<off_t>(header.size());
      // A last line cut short by a crash has no newline: it is not
      // counted, and cut off before the next well is appended.
      while (std::getline(in, line)) {
        if (in.eof()) break;
        done_.insert(UnescapeField(line));
        complete += static_cast<off_t>(line.size() + 1);
      }
    }
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_TRUNC : O_APPEND), 0644);
  if (fd_ < 0) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
  if (fresh) {
    WriteAll(fd_, header, path_);
  } else if (::ftruncate(fd_, complete) != 0) {
    throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
  }
}

FieldState::~FieldState() {
  if (fd_ >= 0) ::close(fd_);
}

void FieldState::MarkDone(const std::string& well) {
  WriteAll(fd_, EscapeField(well) + "\n", path_);
  done_.insert(well);
}

}  // namespace lkrva::cli
