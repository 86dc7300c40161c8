// The survey table of one run on a database: the connection, the run's
// queries and statements, its transaction and periodic commits, and
// batched write-back, behind the operations a run asks for.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/database.hpp"
#include "data/keyed_survey.hpp"
#include "data/periodic_commit.hpp"
#include "data/query.hpp"
#include "data/survey_session.hpp"
#include "params/parameter_set.hpp"

namespace lkrva::data {

/// How a SurveyTable may answer.
struct SurveyTableOptions {
  CommitPolicy commit = CommitPolicy::kEverySecond;
  /// Answer ReadingsAt from the rows the run holds when they are known to
  /// give what the neighbour statements would (see docs/data-access.md);
  /// false sends the statements every time (tests compare the two).
  bool answer_from_held_rows = true;
};

/// Statements and rules (data/statements.hpp): the main statement selects
/// the survey in depth order with the filter as its condition; the
/// neighbour and per-record statements carry the filter too, so the
/// database alone decides which records a run sees. The decimal separator
/// of numbers written as text is the user's (text/regional_settings.hpp).
class SurveyTable final : public SurveySession {
 public:
  /// Connects to p.ADOConString; raises when the database cannot be opened.
  SurveyTable(const params::ParameterSet& p, SurveyTableOptions options = {});
  ~SurveyTable() override;
  SurveyTable(const SurveyTable&) = delete;
  SurveyTable& operator=(const SurveyTable&) = delete;

  std::size_t OpenSurvey() override;
  std::vector<IncompleteRecord> IncompleteRecords() override;
  ReadingsAround ReadingsAt(double d) override;
  trajectory::Reading WriteFilledReadings(const IncompleteRecord& record,
                                          const trajectory::Reading& reading) override;
  void ReadStations(trajectory::StationArrays& stations, double CPJ,
                    std::vector<trajectory::Reading>* readings) override;
  void WriteResults(std::size_t k, const StationResults& results) override;
  void SendResults() override;
  std::size_t HeldBackResults() const override;
  std::optional<trajectory::Reading> RecordAt(double d) override;
  void Finish() override;
  void Close() noexcept override;
  CommittedWrites Committed() const override { return committed_; }

  /// Whether ReadingsAt answers from held rows (after OpenSurvey).
  bool AnswersFromHeldRows() const { return held_; }
  /// Whether the survey is held as compact records written back by their
  /// key (after OpenSurvey), rather than as a snapshot of every column.
  bool HeldByKey() const { return records_ && !records_->key.empty(); }

 private:
  /// The depths and readings of a snapshot, for the lookups.
  std::optional<KeyedRecords> HoldRows();
  ReadingsAround ReadingsFromHeldRows(double d);
  ReadingsAround ReadingsFromStatements(double d);
  /// Record `failing` could not take its results (`cause`): sends the
  /// results held back before it and raises ResultsWriteError.
  [[noreturn]] void WriteFailed(std::size_t failing, const std::string& cause);

  params::ParameterSet p_;
  SurveyTableOptions options_;
  char separator_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<Query> main_;
  std::unique_ptr<Query> lookup_;
  std::unique_ptr<PeriodicCommit> commit_;
  /// The survey's depths and readings (and keys, when held by key), 1-based.
  std::optional<KeyedRecords> records_;
  std::vector<ColumnInfo> columns_;  ///< of the main statement's result
  std::unique_ptr<KeyedWriter> fill_writer_, result_writer_;
  bool held_ = false;             ///< lookups answered from records_
  std::size_t filled_up_to_ = 0;  ///< records below this index may have been filled
  std::size_t lower_from_ = 0;    ///< the last lower-neighbour search: from this index…
  std::size_t lower_found_ = 0;   ///< …the first complete record was this one
  /// Readings written by the fill pass, by record index.
  std::vector<std::pair<std::size_t, trajectory::Reading>> filled_;
  std::size_t fill_posts_ = 0;
  std::size_t results_sent_ = 0;  ///< records 1 to this one hold results
  bool writing_results_ = false;
  CommittedWrites committed_;
};

}  // namespace lkrva::data
