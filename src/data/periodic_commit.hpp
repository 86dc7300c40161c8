// Committing a run's posts at least once a second and on every way out, or
// the whole run at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>

#include "data/database.hpp"
#include "data/survey_session.hpp"

namespace lkrva::data {

/// The write transaction of a run on `db`. It begins only when the run is
/// about to write (a run with nothing to write takes no write lock, so it
/// never waits for other programs' readers), commits once a second has
/// passed since it began, so a crash loses at most that much derived data,
/// and commits what is left at the end. The destructor commits too (never
/// throwing), so posts made before a failure stay.
class PeriodicCommit {
 public:
  explicit PeriodicCommit(Database& db, CommitPolicy policy = CommitPolicy::kEverySecond)
      : db_(db), policy_(policy) {}
  ~PeriodicCommit();
  PeriodicCommit(const PeriodicCommit&) = delete;
  PeriodicCommit& operator=(const PeriodicCommit&) = delete;

  /// Call before each post: begins the transaction when none is open.
  void Writing();
  /// Whether the transaction is a second old (looked at every few posts).
  bool IsDue();
  /// Call after each post: counts it, and commits when the transaction is a
  /// second old.
  void Due();
  /// Commits what is pending; raises when the database refuses.
  void Finish();
  /// The run failed: keeps what is pending (kEverySecond) or undoes the
  /// whole run (kWholeRun). Raises when the database refuses.
  void FinishFailed();

  /// The posts counted by Due() so far.
  std::size_t posts() const { return posts_; }
  /// Called after every commit that succeeds (also the destructor's) with
  /// posts(): what was posted before it is now durable. Must not raise.
  void OnCommitted(std::function<void(std::size_t posts)> hook) { on_committed_ = std::move(hook); }

 private:
  void Commit();

  Database& db_;
  CommitPolicy policy_;
  std::function<void(std::size_t)> on_committed_;
  std::size_t posts_ = 0;
  std::chrono::steady_clock::time_point began_;
  // The clock is read every kLooksPerClock calls only: a post takes a few
  // microseconds here (a millisecond on a slow server), so a commit comes at
  // most that many posts late.
  static constexpr unsigned kLooksPerClock = 32;
  unsigned looks_ = 0;
  bool due_ = false;
};

}  // namespace lkrva::data
