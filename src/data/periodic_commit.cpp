// Periodic commits of a run's transaction.
#include "data/periodic_commit.hpp"

namespace lkrva::data {

namespace {
constexpr auto kCommitInterval = std::chrono::seconds(1);
}

PeriodicCommit::~PeriodicCommit() {
  try {
    if (!db_.InTransaction()) return;
    if (policy_ == CommitPolicy::kWholeRun) {
      db_.Rollback();
    } else {
      Commit();
    }
  } catch (...) {
    // Reached only on a path that already failed; that failure is the one
    // the user hears about.
  }
}

void PeriodicCommit::Writing() {
  if (db_.InTransaction()) return;
  db_.Begin();
  began_ = std::chrono::steady_clock::now();
  looks_ = 0;
  due_ = false;
}

bool PeriodicCommit::IsDue() {
  if (policy_ == CommitPolicy::kWholeRun || !db_.InTransaction()) return false;
  if (!due_ && ++looks_ >= kLooksPerClock) {
    looks_ = 0;
    due_ = std::chrono::steady_clock::now() - began_ >= kCommitInterval;
  }
  return due_;
}

void PeriodicCommit::Due() {
  ++posts_;
  if (IsDue()) Commit();
}

void PeriodicCommit::Finish() {
  if (db_.InTransaction()) Commit();
}

void PeriodicCommit::FinishFailed() {
  if (!db_.InTransaction()) return;
  if (policy_ == CommitPolicy::kWholeRun) {
    db_.Rollback();
  } else {
    Commit();
  }
}

void PeriodicCommit::Commit() {
  db_.Commit();
  if (on_committed_) on_committed_(posts_);
}

}  // namespace lkrva::data
