// The record of a field run: which wells are done, so that an interrupted
// run can be resumed. A text file: a first line naming the run (database,
// table, well column, filter), then one line per well committed.
#pragma once

#include <cstdio>
#include <set>
#include <string>

namespace lkrva::cli {

class FieldState {
 public:
  /// The default file: lkrva-field-<table>.state in the current folder.
  static std::string DefaultPath(const std::string& table);

  /// Opens `path` for the run `identity`. With `resume`, reads the wells
  /// done from it, if it exists; it must be of the same run (raises
  /// std::invalid_argument otherwise, naming both). Without, starts it anew.
  /// Raises std::runtime_error when it cannot be written.
  FieldState(std::string path, std::string identity, bool resume);
  ~FieldState();
  FieldState(const FieldState&) = delete;
  FieldState& operator=(const FieldState&) = delete;

  bool Done(const std::string& well) const { return done_.count(well) > 0; }
  std::size_t DoneCount() const { return done_.size(); }

  /// Records `well` as committed, on the disk before it returns (fsync):
  /// a run killed afterwards still skips it when resumed.
  void MarkDone(const std::string& well);

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::set<std::string> done_;
  int fd_ = -1;
};

}  // namespace lkrva::cli
