// One run's survey table on a database.
#include "data/survey_table.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <utility>

#include "data/statements.hpp"
#include "text/number_text.hpp"
#include "text/regional_settings.hpp"

namespace lkrva::data {

namespace {

/// Integers up to 2^53 convert to doubles exactly; beyond, a comparison of
/// the held double could differ from the database's.
constexpr double kExactIntegers = 9007199254740992.0;

/// The number `v` is as SQL compares it, when held rows can stand in for
/// it: an integer or a finite double.
std::optional<double> ComparableNumber(const Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    const auto d = static_cast<double>(*i);
    if (std::fabs(d) > kExactIntegers) return std::nullopt;
    return d;
  }
  if (const auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d)) return std::nullopt;
    return *d;
  }
  return std::nullopt;
}

/// Assigns `value` in the number-to-text form. The text is built on the
/// stack: a run writes five of them per station.
void SetNumberText(Field field, double value, char separator) {
  char text[text::kMaxNumberText];
  std::optional<double> as_read;
  char* end = text::WriteNumber(text, value, separator, as_read);
  field.SetNumberText(std::string_view(text, static_cast<std::size_t>(end - text)), as_read);
}

}  // namespace

SurveyTable::SurveyTable(const params::ParameterSet& p, SurveyTableOptions options)
    : p_(p),
      options_(options),
      separator_(text::RegionalDecimalSeparator()),
      db_(std::make_unique<Database>(p.ADOConString, separator_)),
      main_(std::make_unique<Query>(*db_)),
      lookup_(std::make_unique<Query>(*db_)),
      commit_(std::make_unique<PeriodicCommit>(*db_, options.commit)) {
  commit_->OnCommitted([this](std::size_t) {
    committed_.readings_filled = fill_posts_;
    committed_.results_written = results_sent_ - db_->HeldBackPosts();
  });
}

SurveyTable::~SurveyTable() { Close(); }

void SurveyTable::Close() noexcept {
  // The transaction ends as the policy says (PeriodicCommit's destructor);
  // then the queries, then the connection.
  commit_.reset();
  lookup_.reset();
  main_.reset();
  db_.reset();
}

std::size_t SurveyTable::OpenSurvey() {
  std::size_t count = 0;
  try {
    main_->Close();
    main_->Open(MainStatement(p_));
    count = static_cast<std::size_t>(main_->RecordCount());
  } catch (const std::exception& e) {
    main_->Close();
    throw SurveyOpenError(e.what());
  }
  // A column the survey lacks is the fill pass's failure, not the open's.
  if (options_.answer_from_held_rows) held_ = HoldRows();
  return count;
}

std::optional<SurveyTable::HeldRows> SurveyTable::HoldRows() {
  // Held rows answer exactly as the neighbour statements when the depths
  // and readings are numbers SQL compares as the doubles held (no text, no
  // empty text, no NaN), no two records share a depth, the depths come in
  // ascending order, and the columns hold exactly what they deliver.
  HeldRows h;
  main_->First();
  if (main_->Eof()) return h;
  for (Field f :
       {main_->FieldByName(p_.JS), main_->FieldByName(p_.JXJ), main_->FieldByName(p_.FWJ)}) {
    if (!f.Info().exact_numbers) return std::nullopt;
  }
  for (; !main_->Eof(); main_->Next()) {
    const std::optional<double> js = ComparableNumber(main_->FieldByName(p_.JS).Raw());
    // Records of equal depth come in whatever order the database gives, and
    // complete twins with different readings would make the nearest
    // neighbour depend on it: depths must rise strictly.
    if (!js || (!h.JS.empty() && *js <= h.JS.back())) return std::nullopt;
    double reading[2] = {0, 0};
    bool complete = true;
    for (int i = 0; i < 2; ++i) {
      const Value& v = main_->FieldByName(i == 0 ? p_.JXJ : p_.FWJ).Raw();
      if (IsNull(v)) {
        complete = false;
        continue;
      }
      const std::optional<double> number = ComparableNumber(v);
      if (!number) return std::nullopt;
      reading[i] = *number;
    }
    h.JS.push_back(*js);
    h.JXJ.push_back(reading[0]);
    h.FWJ.push_back(reading[1]);
    h.complete.push_back(complete);
  }
  const std::size_t n = h.JS.size();
  h.next_complete.assign(n + 1, n);
  for (std::size_t i = n; i-- > 0;) h.next_complete[i] = h.complete[i] ? i : h.next_complete[i + 1];
  return h;
}

std::vector<IncompleteRecord> SurveyTable::IncompleteRecords() {
  std::vector<IncompleteRecord> out;
  main_->First();
  for (std::size_t index = 0; !main_->Eof(); main_->Next(), ++index) {
    const bool has_inclination = !main_->FieldByName(p_.JXJ).IsEmptyText();
    const bool has_azimuth = !main_->FieldByName(p_.FWJ).IsEmptyText();
    if (has_inclination && has_azimuth) continue;
    IncompleteRecord r{index, main_->FieldByName(p_.JS).AsDouble(), std::nullopt, std::nullopt};
    if (has_inclination) r.JXJ = main_->FieldByName(p_.JXJ).AsDouble();
    if (has_azimuth) r.FWJ = main_->FieldByName(p_.FWJ).AsDouble();
    out.push_back(r);
  }
  return out;
}

ReadingsAround SurveyTable::ReadingsAt(double d) {
  return held_ ? ReadingsFromHeldRows(d) : ReadingsFromStatements(d);
}

ReadingsAround SurveyTable::ReadingsFromHeldRows(double d) const {
  const HeldRows& h = *held_;
  // The statements compare with the depth's 15-digit text, not with d.
  const double at = text::AsWrittenNumber(d);
  const auto first =
      static_cast<std::size_t>(std::lower_bound(h.JS.begin(), h.JS.end(), at) - h.JS.begin());
  const auto past =
      static_cast<std::size_t>(std::upper_bound(h.JS.begin(), h.JS.end(), at) - h.JS.begin());
  ReadingsAround around;
  for (std::size_t i = first; i < past; ++i) {
    if (h.complete[i]) {
      around.same = trajectory::Reading{h.JXJ[i], h.FWJ[i]};
      return around;
    }
  }
  for (std::size_t i = first; i-- > 0;) {
    if (h.complete[i]) {
      around.upper = trajectory::Neighbour{h.JS[i], h.JXJ[i], h.FWJ[i]};
      break;
    }
  }
  // Records below filled_up_to may have been completed since the survey
  // was opened; past it, next_complete skips what is still incomplete.
  for (std::size_t i = past; i < h.JS.size();) {
    if (h.complete[i]) {
      around.lower = trajectory::Neighbour{h.JS[i], h.JXJ[i], h.FWJ[i]};
      break;
    }
    i = i < h.filled_up_to ? i + 1 : h.next_complete[i];
  }
  return around;
}

ReadingsAround SurveyTable::ReadingsFromStatements(double d) {
  ReadingsAround around;
  // Every record at the depth is looked at, not only the first: records of
  // equal depth come in whatever order the database gives, and a complete
  // one must lend its readings whether it comes first or not.
  lookup_->Open(RecordStatement(p_, d));
  for (; !lookup_->Eof(); lookup_->Next()) {
    if (!lookup_->FieldByName(p_.JXJ).IsEmptyText() &&
        !lookup_->FieldByName(p_.FWJ).IsEmptyText()) {
      around.same = trajectory::Reading{lookup_->FieldByName(p_.JXJ).AsDouble(),
                                        lookup_->FieldByName(p_.FWJ).AsDouble()};
      lookup_->Close();
      return around;
    }
  }
  auto neighbour = [&](const std::string& statement) -> std::optional<trajectory::Neighbour> {
    lookup_->Open(statement);
    if (lookup_->Eof()) return std::nullopt;
    return trajectory::Neighbour{lookup_->FieldByName(p_.JS).AsDouble(),
                                 lookup_->FieldByName(p_.JXJ).AsDouble(),
                                 lookup_->FieldByName(p_.FWJ).AsDouble()};
  };
  around.upper = neighbour(UpperNeighbourStatement(p_, d));
  around.lower = neighbour(LowerNeighbourStatement(p_, d));
  // Only each result's first record is needed, and an open result would
  // have to be read to its end before the next write.
  lookup_->Close();
  return around;
}

trajectory::Reading SurveyTable::WriteFilledReadings(const IncompleteRecord& record,
                                                     const trajectory::Reading& reading) {
  // The record itself takes the write, found by its key (SQLite: its
  // rowid), not whichever record the per-record statement returns first:
  // that may be a complete record of the same depth, and this one would
  // keep its gap while the run computed with readings the table lacks.
  // Only the missing reading is written; a measured one is never replaced.
  main_->MoveTo(record.index);
  commit_->Writing();
  main_->Edit();
  if (!record.JXJ) SetNumberText(main_->FieldByName(p_.JXJ), reading.JXJ, separator_);
  if (!record.FWJ) SetNumberText(main_->FieldByName(p_.FWJ), reading.FWJ, separator_);
  main_->Post();
  ++fill_posts_;
  commit_->Due();
  // The main query's record is now the record as written.
  const trajectory::Reading stored{main_->FieldByName(p_.JXJ).AsDouble(),
                                   main_->FieldByName(p_.FWJ).AsDouble()};
  filled_.emplace_back(record.index, stored);
  if (held_ && record.index < held_->JS.size()) {
    held_->JXJ[record.index] = stored.JXJ;
    held_->FWJ[record.index] = stored.FWJ;
    held_->complete[record.index] = true;
    held_->filled_up_to = std::max(held_->filled_up_to, record.index + 1);
  }
  return stored;
}

std::vector<trajectory::SurveyRecord> SurveyTable::ReadStations() {
  std::vector<trajectory::SurveyRecord> records;
  records.reserve(static_cast<std::size_t>(main_->RecordCount()));
  auto next_filled = filled_.begin();
  main_->First();
  for (std::size_t index = 0; !main_->Eof(); main_->Next(), ++index) {
    trajectory::SurveyRecord r{main_->FieldByName(p_.JS).AsDouble(),
                               main_->FieldByName(p_.JXJ).AsDouble(),
                               main_->FieldByName(p_.FWJ).AsDouble()};
    // A snapshot may still show a filled record as it was.
    if (next_filled != filled_.end() && next_filled->first == index) {
      r.JXJ = next_filled->second.JXJ;
      r.FWJ = next_filled->second.FWJ;
      ++next_filled;
    }
    records.push_back(r);
  }
  return records;
}

void SurveyTable::WriteResults(std::size_t k, const StationResults& results) {
  if (!writing_results_) {
    // Server databases take the results in batches of records; a batch is
    // sent before a commit and at the end, so a record that cannot be
    // written is reported like any other.
    main_->DeferPosts(true);
    writing_results_ = true;
  }
  const std::size_t held = db_->HeldBackPosts();  // records k - held to k - 1
  try {
    main_->MoveTo(k - 1);
    commit_->Writing();
    main_->Edit();
    SetNumberText(main_->FieldByName(p_.CZJS), results.CZJS, separator_);
    SetNumberText(main_->FieldByName(p_.X), results.X, separator_);
    SetNumberText(main_->FieldByName(p_.Y), results.Y, separator_);
    SetNumberText(main_->FieldByName(p_.BHFW), results.BHFW, separator_);
    SetNumberText(main_->FieldByName(p_.BHJ), results.BHJ, separator_);
    main_->FieldByName(p_.JYQL).SetDouble(results.JYQL);
    main_->Post();
    results_sent_ = k;
    if (commit_->IsDue()) main_->SendDeferredPosts();
  } catch (const HeldBackPostError& e) {
    results_sent_ = k - held + e.written() - 1;
    throw ResultsWriteError(e.what(), k - held + e.written());
  } catch (const ResultsWriteError&) {
    throw;
  } catch (const std::exception& e) {
    WriteFailed(k, e.what());
  }
  commit_->Due();
}

void SurveyTable::WriteFailed(std::size_t failing, const std::string& cause) {
  // The records before it that are still held back go in now, as they
  // would have one by one.
  main_->Cancel();
  const std::size_t held = db_->HeldBackPosts();
  results_sent_ = failing - 1;
  try {
    main_->SendDeferredPosts();
  } catch (const HeldBackPostError& e) {
    results_sent_ = failing - 1 - held + e.written();
    throw ResultsWriteError(e.what(), results_sent_ + 1);
  }
  throw ResultsWriteError(cause, failing);
}

void SurveyTable::SendResults() {
  const std::size_t held = db_->HeldBackPosts();
  try {
    main_->SendDeferredPosts();
  } catch (const HeldBackPostError& e) {
    const std::size_t failing = results_sent_ - held + e.written() + 1;
    results_sent_ = failing - 1;
    throw ResultsWriteError(e.what(), failing);
  }
}

std::size_t SurveyTable::HeldBackResults() const { return db_ ? db_->HeldBackPosts() : 0; }

std::optional<trajectory::Reading> SurveyTable::RecordAt(double d) {
  // The statement carries the filter: the database picks the record.
  lookup_->Open(RecordStatement(p_, d));
  if (lookup_->Eof()) {
    lookup_->Close();
    return std::nullopt;
  }
  const trajectory::Reading r{lookup_->FieldByName(p_.JXJ).AsDouble(),
                              lookup_->FieldByName(p_.FWJ).AsDouble()};
  lookup_->Close();
  return r;
}

void SurveyTable::Finish() {
  SendResults();
  main_->Close();
  commit_->Finish();
}

}  // namespace lkrva::data
