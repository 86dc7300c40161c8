// An in-memory survey table for run tests: a SurveySession over records the
// test gives, that fails where it is told to and remembers what the run
// did with it (closed, committed, what the table holds for good).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/survey_session.hpp"
#include "runs/run_context.hpp"

namespace lkrva::runs::testing {

/// One record of the fake table: its depth, readings (a missing optional is
/// a gap) and the results a run wrote into it.
struct FakeRecord {
  double JS;
  std::optional<double> JXJ, FWJ;
  std::optional<data::StationResults> results;
};

/// Where the fake fails; by default nowhere.
struct FakeFailures {
  /// OpenSurvey raises SurveyOpenError with this text.
  std::optional<std::string> open;
  /// ReadingsAt raises DataError with this text, at its `lookup_at`-th call
  /// (1-based).
  std::optional<std::string> lookup;
  std::size_t lookup_at = 1;
  /// Record `write_at` (1-based; 0: none) refuses its results with this text.
  std::size_t write_at = 0;
  std::string write_cause = "value out of range";
  /// Results are held back and sent in batches of this many records (1: one
  /// by one); a refusing record raises when its batch is sent.
  std::size_t batch = 1;
  /// The commit at Finish raises DataError with this text.
  std::optional<std::string> commit;
};

/// The fake table's state, owned by the test and shared with the session a
/// run opens, so that the test reads it after the run.
struct FakeSurvey {
  std::vector<FakeRecord> records;  ///< as the table holds them for good
  FakeFailures fail;
  /// Called at each WriteResults(k), before anything of it happens.
  std::function<void(std::size_t k)> on_write;

  // What the run did.
  std::size_t opened = 0;  ///< sessions opened
  bool closed = false;
  bool finished = false;  ///< Finish went through
  data::CommitPolicy policy = data::CommitPolicy::kEverySecond;
  data::CommittedWrites committed;
  std::size_t lookups = 0;
  std::size_t results_sent = 0;  ///< records 1 to this one took results (maybe uncommitted)

  /// How a Module opens this table.
  OpenSurveyFn Opener();
};

/// One run's session on a FakeSurvey. Under kEverySecond every write is
/// committed as soon as it reaches the table (held back results when they
/// are sent); under kWholeRun only Finish commits, and Close without it
/// leaves the records as they were.
class FakeSession final : public data::SurveySession {
 public:
  FakeSession(FakeSurvey& s, data::CommitPolicy policy) : s_(s), policy_(policy) {
    ++s_.opened;
    s_.policy = policy;
    s_.closed = false;
    s_.finished = false;
    s_.committed = {};
    s_.results_sent = 0;
    work_ = s_.records;
  }
  ~FakeSession() override { Close(); }

  std::size_t OpenSurvey() override {
    if (s_.fail.open) throw data::SurveyOpenError(*s_.fail.open);
    return work_.size();
  }

  std::vector<data::IncompleteRecord> IncompleteRecords() override {
    std::vector<data::IncompleteRecord> out;
    for (std::size_t i = 0; i < work_.size(); ++i) {
      if (!Complete(work_[i])) out.push_back({i, work_[i].JS, work_[i].JXJ, work_[i].FWJ});
    }
    return out;
  }

  data::ReadingsAround ReadingsAt(double d) override {
    ++s_.lookups;
    if (s_.fail.lookup && s_.lookups == s_.fail.lookup_at) throw data::DataError(*s_.fail.lookup);
    data::ReadingsAround around;
    for (const FakeRecord& r : work_) {
      if (!Complete(r)) continue;
      if (r.JS == d && !around.same) around.same = trajectory::Reading{*r.JXJ, *r.FWJ};
      if (r.JS < d && (!around.upper || r.JS > around.upper->JS))
        around.upper = trajectory::Neighbour{r.JS, *r.JXJ, *r.FWJ};
      if (r.JS > d && (!around.lower || r.JS < around.lower->JS))
        around.lower = trajectory::Neighbour{r.JS, *r.JXJ, *r.FWJ};
    }
    if (around.same) around.upper = around.lower = std::nullopt;
    return around;
  }

  trajectory::Reading WriteFilledReadings(const data::IncompleteRecord& record,
                                          const trajectory::Reading& reading) override {
    FakeRecord& r = work_.at(record.index);
    if (!r.JXJ) r.JXJ = reading.JXJ;
    if (!r.FWJ) r.FWJ = reading.FWJ;
    ++filled_;
    Written();
    return {*r.JXJ, *r.FWJ};
  }

  void ReadStations(trajectory::StationArrays& stations, double CPJ,
                    std::vector<trajectory::Reading>* readings) override {
    trajectory::ResetStations(stations, work_.size());
    if (readings != nullptr) readings->assign(work_.size() + 1, trajectory::Reading{0, 0});
    for (std::size_t k = 1; k <= work_.size(); ++k) {
      const FakeRecord& r = work_[k - 1];
      const trajectory::SurveyRecord record{r.JS, r.JXJ.value_or(0), r.FWJ.value_or(0)};
      trajectory::PutStation(stations, k, record, CPJ);
      if (readings != nullptr) (*readings)[k] = {record.JXJ, record.FWJ};
    }
  }

  void WriteResults(std::size_t k, const data::StationResults& results) override {
    if (s_.on_write) s_.on_write(k);
    held_.emplace_back(k, results);
    if (held_.size() >= s_.fail.batch) SendResults();
  }

  void SendResults() override {
    std::vector<std::pair<std::size_t, data::StationResults>> batch;
    batch.swap(held_);
    for (const auto& [k, results] : batch) {
      if (k == s_.fail.write_at) throw data::ResultsWriteError(s_.fail.write_cause, k);
      work_.at(k - 1).results = results;
      sent_ = k;
      s_.results_sent = k;
      Written();
    }
  }

  std::size_t HeldBackResults() const override { return held_.size(); }

  std::optional<trajectory::Reading> RecordAt(double d) override {
    for (const FakeRecord& r : work_) {
      if (r.JS == d) return trajectory::Reading{r.JXJ.value_or(0), r.FWJ.value_or(0)};
    }
    return std::nullopt;
  }

  void Finish() override {
    SendResults();
    if (s_.fail.commit) throw data::DataError(*s_.fail.commit);
    Commit();
    s_.finished = true;
  }

  void Close() noexcept override {
    if (s_.closed) return;
    s_.closed = true;
    // What went in stays under kEverySecond (it is committed already);
    // kWholeRun undoes the unfinished run: the records stay as they were.
    held_.clear();
  }

  data::CommittedWrites Committed() const override { return s_.committed; }

 private:
  static bool Complete(const FakeRecord& r) { return r.JXJ && r.FWJ; }
  void Written() {
    if (policy_ == data::CommitPolicy::kEverySecond) Commit();
  }
  void Commit() {
    s_.records = work_;
    s_.committed = {filled_, sent_};
  }

  FakeSurvey& s_;
  data::CommitPolicy policy_;
  std::vector<FakeRecord> work_;  ///< the table as this run's transaction sees it
  std::vector<std::pair<std::size_t, data::StationResults>> held_;
  std::size_t filled_ = 0;
  std::size_t sent_ = 0;
};

inline OpenSurveyFn FakeSurvey::Opener() {
  return [this](const params::ParameterSet&, data::CommitPolicy commit) {
    return std::make_unique<FakeSession>(*this, commit);
  };
}

}  // namespace lkrva::runs::testing
