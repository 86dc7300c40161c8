// What a calculation run asks of its survey table, in the run's own words:
// open the survey, the readings around a depth, write filled readings, read
// the stations, write a station's results, the record at a depth, finish.
// SurveyTable (survey_table.hpp) answers on a database; the runs' tests
// answer with a fake that fails where it is told to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/error.hpp"
#include "trajectory/interpolation.hpp"
#include "trajectory/stations.hpp"

namespace lkrva::data {

/// When a run's writes become durable.
enum class CommitPolicy {
  /// At least once a second and on every way out: a failure keeps what was
  /// written before it (the runs' usual behaviour).
  kEverySecond,
  /// Once, when the run has succeeded: a run that fails or is interrupted
  /// leaves the table as it found it (a host computing many wells wants
  /// each one either done or untouched).
  kWholeRun,
};

/// A survey record that lacks its inclination, its azimuth or both, as the
/// fill pass meets it.
struct IncompleteRecord {
  std::size_t index;  ///< 0-based, in the survey's depth order
  double JS;
  std::optional<double> JXJ;  ///< present readings, as measured
  std::optional<double> FWJ;
};

/// What the table holds around a depth: a complete record at that very
/// depth, else the nearest complete records above and below it.
struct ReadingsAround {
  std::optional<trajectory::Reading> same;
  std::optional<trajectory::Neighbour> upper;
  std::optional<trajectory::Neighbour> lower;
};

/// The six results a whole-table run writes into a station's record.
struct StationResults {
  double CZJS, X, Y, BHFW, BHJ, JYQL;
};

/// The main statement could not be opened (a missing table or column, a
/// filter the database refuses, a lost connection): the run tells the user
/// that its data could not be initialised.
class SurveyOpenError : public DataError {
 public:
  using DataError::DataError;
};

/// Station `record` (1-based) could not take its results. Records 1 to
/// record - 1 hold theirs; it and the records after it are untouched.
class ResultsWriteError : public DataError {
 public:
  ResultsWriteError(const std::string& what, std::size_t record)
      : DataError(what), record_(record) {}
  std::size_t record() const { return record_; }

 private:
  std::size_t record_;
};

/// What the table holds of a run for good: made durable by a commit.
struct CommittedWrites {
  std::size_t readings_filled = 0;  ///< records whose missing readings were filled
  std::size_t results_written = 0;  ///< records 1 to this one hold results
};

/// One run's view of its survey table. Made for one run and dropped at its
/// end; dropping it ends the run's transaction as its CommitPolicy says
/// (committing what a failure leaves behind, or undoing the whole run) and
/// closes the connection, on every path. Every operation but the accessors
/// raises on failure with the database's own words.
class SurveySession {
 public:
  virtual ~SurveySession() = default;

  /// Runs the survey's statement; the number of records (those passing the
  /// filter). Raises SurveyOpenError.
  virtual std::size_t OpenSurvey() = 0;
  /// The records lacking a reading, in depth order.
  virtual std::vector<IncompleteRecord> IncompleteRecords() = 0;
  /// The readings around depth `d`, seeing every reading filled so far.
  virtual ReadingsAround ReadingsAt(double d) = 0;
  /// Writes the readings `record` lacked, taken from `reading`, into that
  /// very record; the readings it now holds (the filled one as the table
  /// stores it, the measured one unchanged).
  virtual trajectory::Reading WriteFilledReadings(const IncompleteRecord& record,
                                                  const trajectory::Reading& reading) = 0;
  /// The station arrays of the survey: the surface, then every record in
  /// depth order, the filled readings included and the declination `CPJ`
  /// added to the azimuths (trajectory::PutStation). `readings`, when
  /// given, receives each station's readings without the declination
  /// (element 0 unused). Done once, after the fill pass: the survey's own
  /// copy of the readings may become the arrays.
  virtual void ReadStations(trajectory::StationArrays& stations, double CPJ,
                            std::vector<trajectory::Reading>* readings) = 0;

  /// Writes station `k`'s results into record k (1-based, called for
  /// k = 1, 2, … in turn). Results may be held back and sent in batches;
  /// a record that cannot take them raises ResultsWriteError, here or at a
  /// later call, after the records before it went in.
  virtual void WriteResults(std::size_t k, const StationResults& results) = 0;
  /// Sends the results held back. Raises ResultsWriteError.
  virtual void SendResults() = 0;
  /// Results written but still held back, not yet in the table.
  virtual std::size_t HeldBackResults() const = 0;

  /// The readings of the first record at depth `d` that passes the filter,
  /// as the table holds them now; nothing when no record has that depth.
  virtual std::optional<trajectory::Reading> RecordAt(double d) = 0;

  /// Sends what is held back and commits. Raises when the database refuses.
  virtual void Finish() = 0;
  /// Ends the run's transaction as the CommitPolicy says for a run that did
  /// not finish (a commit keeps what went in before the failure, or a
  /// rollback undoes the run) and closes the connection. Nothing after
  /// Finish. The destructor does the same.
  virtual void Close() noexcept = 0;
  /// What the commits so far made durable.
  virtual CommittedWrites Committed() const = 0;
};

}  // namespace lkrva::data
