// One run's survey table on a database.
//
// Two ways of holding the survey. A table whose records have a one-column
// integer key (SQLite's rowid, or a one-column primary key) is read into
// compact arrays, the depths and readings and each record's key, about 33
// bytes a record, which become the station arrays; every write goes to its
// record by that key (KeyedWriter). Any other result is held as a snapshot
// of every column (Query), which writes a record back by its key or by the
// values of all its columns.
#include "data/survey_table.hpp"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "data/statements.hpp"
#include "text/number_text.hpp"
#include "text/regional_settings.hpp"

namespace lkrva::data {

namespace {

/// The number-to-text form of a value, on the stack: a run writes five of
/// them per station.
struct NumberText {
  NumberText(double value, char separator) {
    char* end = text::WriteNumber(buffer, value, separator, as_read);
    text = std::string_view(buffer, static_cast<std::size_t>(end - buffer));
  }
  char buffer[text::kMaxNumberText];
  std::string_view text;
  std::optional<double> as_read;
  KeyedWriter::Input Input() const { return {text, as_read, false}; }
};

void SetNumberText(Field field, double value, char separator) {
  const NumberText t(value, separator);
  field.SetNumberText(t.text, t.as_read);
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
  // then the writers and queries, then the connection.
  commit_.reset();
  fill_writer_.reset();
  result_writer_.reset();
  lookup_.reset();
  main_.reset();
  db_.reset();
}

std::size_t SurveyTable::OpenSurvey() {
  std::size_t count = 0;
  try {
    records_ = ReadKeyedRecords(*db_, MainStatement(p_), p_, columns_);
    if (records_) {
      count = records_->size();
    } else {
      main_->Close();
      main_->Open(MainStatement(p_));
      count = static_cast<std::size_t>(main_->RecordCount());
    }
  } catch (const std::exception& e) {
    main_->Close();
    throw SurveyOpenError(e.what());
  }
  // A column the survey lacks is the fill pass's failure, not the open's.
  if (!records_ && options_.answer_from_held_rows) records_ = HoldRows();
  held_ = options_.answer_from_held_rows && records_ && records_->comparable;
  return count;
}

std::optional<KeyedRecords> SurveyTable::HoldRows() {
  // Held rows answer exactly as the neighbour statements when the depths
  // and readings are numbers SQL compares as the doubles held (no text, no
  // empty text, no NaN), no two records share a depth, the depths come in
  // ascending order, and the columns hold exactly what they deliver.
  KeyedRecords h;
  h.JS.push_back(0);
  h.JXJ.push_back(0);
  h.FWJ.push_back(0);
  h.missing.push_back(0);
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
    if (!js || (h.JS.size() > 1 && *js <= h.JS.back())) return std::nullopt;
    double reading[2] = {0, 0};
    std::uint8_t missing = 0;
    for (int i = 0; i < 2; ++i) {
      const Value& v = main_->FieldByName(i == 0 ? p_.JXJ : p_.FWJ).Raw();
      if (IsNull(v)) {
        missing |= static_cast<std::uint8_t>(1 << i);
        continue;
      }
      const std::optional<double> number = ComparableNumber(v);
      if (!number) return std::nullopt;
      reading[i] = *number;
    }
    h.JS.push_back(*js);
    h.JXJ.push_back(reading[0]);
    h.FWJ.push_back(reading[1]);
    h.missing.push_back(missing);
  }
  return h;
}

std::vector<IncompleteRecord> SurveyTable::IncompleteRecords() {
  std::vector<IncompleteRecord> out;
  if (HeldByKey()) {
    const KeyedRecords& r = *records_;
    for (std::size_t i = 1; i <= r.size(); ++i) {
      if (r.missing[i] == 0) continue;
      IncompleteRecord record{i - 1, r.JS[i], std::nullopt, std::nullopt};
      if ((r.missing[i] & 1) == 0) record.JXJ = r.JXJ[i];
      if ((r.missing[i] & 2) == 0) record.FWJ = r.FWJ[i];
      out.push_back(record);
    }
    return out;
  }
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

ReadingsAround SurveyTable::ReadingsFromHeldRows(double d) {
  const KeyedRecords& h = *records_;
  const auto complete = [&](std::size_t i) { return h.missing[i] == 0; };
  // The statements compare with the depth's 15-digit text, not with d.
  const double at = text::AsWrittenNumber(d);
  const auto first =
      static_cast<std::size_t>(std::lower_bound(h.JS.begin() + 1, h.JS.end(), at) - h.JS.begin());
  const auto past =
      static_cast<std::size_t>(std::upper_bound(h.JS.begin() + 1, h.JS.end(), at) - h.JS.begin());
  ReadingsAround around;
  for (std::size_t i = first; i < past; ++i) {
    if (complete(i)) {
      around.same = trajectory::Reading{h.JXJ[i], h.FWJ[i]};
      return around;
    }
  }
  for (std::size_t i = first; i-- > 1;) {
    if (complete(i)) {
      around.upper = trajectory::Neighbour{h.JS[i], h.JXJ[i], h.FWJ[i]};
      break;
    }
  }
  // The fill pass asks in depth order: the search for the lower neighbour
  // goes on from where the last one ended, unless a record in between was
  // filled since, so a run of incomplete records costs its length once.
  std::size_t i = past;
  if (lower_from_ != 0 && past >= lower_from_ && past <= lower_found_ && filled_up_to_ <= past) {
    i = lower_found_;
  }
  while (i < h.JS.size() && !complete(i)) ++i;
  lower_from_ = past;
  lower_found_ = i;
  if (i < h.JS.size()) around.lower = trajectory::Neighbour{h.JS[i], h.JXJ[i], h.FWJ[i]};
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
  const std::size_t i = record.index + 1;  // in records_
  trajectory::Reading stored{};
  commit_->Writing();
  if (HeldByKey()) {
    if (!fill_writer_) {
      fill_writer_ =
          std::make_unique<KeyedWriter>(*db_, columns_, std::vector<std::string>{p_.JXJ, p_.FWJ},
                                        records_->key_column, MainStatement(p_));
    }
    const NumberText inclination(reading.JXJ, separator_);
    const NumberText azimuth(reading.FWJ, separator_);
    std::vector<std::optional<KeyedWriter::Input>> values(2);
    if (!record.JXJ) values[0] = inclination.Input();
    if (!record.FWJ) values[1] = azimuth.Input();
    std::vector<double> written;
    fill_writer_->Write(records_->key[i], values, &written);
    stored = {record.JXJ ? *record.JXJ : written[0], record.FWJ ? *record.FWJ : written[1]};
  } else {
    main_->MoveTo(record.index);
    main_->Edit();
    if (!record.JXJ) SetNumberText(main_->FieldByName(p_.JXJ), reading.JXJ, separator_);
    if (!record.FWJ) SetNumberText(main_->FieldByName(p_.FWJ), reading.FWJ, separator_);
    main_->Post();
    // The main query's record is now the record as written.
    stored = {main_->FieldByName(p_.JXJ).AsDouble(), main_->FieldByName(p_.FWJ).AsDouble()};
    filled_.emplace_back(record.index, stored);
  }
  ++fill_posts_;
  commit_->Due();
  if (records_ && i < records_->JS.size()) {
    records_->JXJ[i] = stored.JXJ;
    records_->FWJ[i] = stored.FWJ;
    records_->missing[i] = 0;
    filled_up_to_ = std::max(filled_up_to_, i + 1);
  }
  return stored;
}

void SurveyTable::ReadStations(trajectory::StationArrays& stations, double CPJ,
                               std::vector<trajectory::Reading>* readings) {
  if (HeldByKey()) {
    KeyedRecords& r = *records_;
    if (readings != nullptr) {
      readings->assign(r.size() + 1, trajectory::Reading{0, 0});
      for (std::size_t k = 1; k <= r.size(); ++k) (*readings)[k] = {r.JXJ[k], r.FWJ[k]};
    }
    // The survey's own arrays become the stations; only the keys stay.
    held_ = false;
    stations =
        trajectory::StationsFromArrays(std::move(r.JS), std::move(r.JXJ), std::move(r.FWJ), CPJ);
    r.JS.assign(1, 0);
    r.JXJ.assign(1, 0);
    r.FWJ.assign(1, 0);
    std::vector<std::uint8_t>().swap(r.missing);
    return;
  }
  // The held rows' last use was the fill pass.
  held_ = false;
  records_.reset();
  const auto count = static_cast<std::size_t>(main_->RecordCount());
  trajectory::ResetStations(stations, count);
  if (readings != nullptr) readings->assign(count + 1, trajectory::Reading{0, 0});
  auto next_filled = filled_.begin();
  main_->First();
  std::size_t k = 1;
  for (; k <= count && !main_->Eof(); main_->Next(), ++k) {
    trajectory::SurveyRecord r{main_->FieldByName(p_.JS).AsDouble(),
                               main_->FieldByName(p_.JXJ).AsDouble(),
                               main_->FieldByName(p_.FWJ).AsDouble()};
    // A snapshot may still show a filled record as it was.
    if (next_filled != filled_.end() && next_filled->first == k - 1) {
      r.JXJ = next_filled->second.JXJ;
      r.FWJ = next_filled->second.FWJ;
      ++next_filled;
    }
    trajectory::PutStation(stations, k, r, CPJ);
    if (readings != nullptr) (*readings)[k] = {r.JXJ, r.FWJ};
  }
}

void SurveyTable::WriteResults(std::size_t k, const StationResults& results) {
  if (!writing_results_) {
    // Server databases take the results in batches of records; a batch is
    // sent before a commit and at the end, so a record that cannot be
    // written is reported like any other.
    writing_results_ = true;
    if (HeldByKey()) {
      try {
        result_writer_ = std::make_unique<KeyedWriter>(
            *db_, columns_, std::vector<std::string>{p_.CZJS, p_.X, p_.Y, p_.BHFW, p_.BHJ, p_.JYQL},
            records_->key_column, MainStatement(p_));
      } catch (const std::exception& e) {
        WriteFailed(k, e.what());
      }
      result_writer_->Defer(true);
    } else {
      main_->DeferPosts(true);
    }
  }
  const std::size_t held = db_->HeldBackPosts();  // records k - held to k - 1
  try {
    commit_->Writing();
    if (result_writer_) {
      const NumberText CZJS(results.CZJS, separator_), X(results.X, separator_),
          Y(results.Y, separator_), BHFW(results.BHFW, separator_), BHJ(results.BHJ, separator_);
      const std::vector<std::optional<KeyedWriter::Input>> values = {
          CZJS.Input(), X.Input(),   Y.Input(),
          BHFW.Input(), BHJ.Input(), KeyedWriter::Input{{}, results.JYQL, true}};
      result_writer_->Write(records_->key[k], values);
    } else {
      main_->MoveTo(k - 1);
      main_->Edit();
      SetNumberText(main_->FieldByName(p_.CZJS), results.CZJS, separator_);
      SetNumberText(main_->FieldByName(p_.X), results.X, separator_);
      SetNumberText(main_->FieldByName(p_.Y), results.Y, separator_);
      SetNumberText(main_->FieldByName(p_.BHFW), results.BHFW, separator_);
      SetNumberText(main_->FieldByName(p_.BHJ), results.BHJ, separator_);
      main_->FieldByName(p_.JYQL).SetDouble(results.JYQL);
      main_->Post();
    }
    results_sent_ = k;
    if (commit_->IsDue()) db_->SendDeferred();
  } catch (const HeldBackPostError& e) {
    results_sent_ = k - held + e.written() - 1;
    throw ResultsWriteError(e.what(), k - held + e.written());
  } catch (const std::exception& e) {
    WriteFailed(k, e.what());
  }
  commit_->Due();
}

void SurveyTable::WriteFailed(std::size_t failing, const std::string& cause) {
  // The records before it that are still held back go in now, as they
  // would have one by one.
  if (main_->Editing()) main_->Cancel();
  const std::size_t held = db_->HeldBackPosts();
  results_sent_ = failing - 1;
  try {
    db_->SendDeferred();
  } catch (const HeldBackPostError& e) {
    results_sent_ = failing - 1 - held + e.written();
    throw ResultsWriteError(e.what(), results_sent_ + 1);
  }
  throw ResultsWriteError(cause, failing);
}

void SurveyTable::SendResults() {
  const std::size_t held = db_->HeldBackPosts();
  try {
    db_->SendDeferred();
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
