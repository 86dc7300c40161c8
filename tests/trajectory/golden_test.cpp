// The engine against golden values from an independent reference, bit for bit.
//
// The files in golden/ are written by golden/reference.py, a Python program
// that shares no code with the engine. It evaluates the same formulas in the
// same order of operations (left to right, a parenthesised term first, the
// comparisons on the stored doubles) and emulates every machine operation
// exactly: each extended +, −, ×, / and square root is the exact result
// rounded once to a 64-bit significand (nearest even, extended exponent
// range), each store to a double rounds to 53 bits (nearest even, with
// subnormals and overflow to infinity), signed zeros follow IEEE 754, π is
// 3.1415926535897932385 rounded to extended, and each sine, cosine and
// arctangent is computed in high precision (mpmath, 320 bits and more) and
// rounded once to extended. So the engine's results must equal the files
// exactly as long as its sines, cosines and arctangents are correctly rounded
// to extended precision.
//
// Regenerate the files after a deliberate change of the formulas with
//   /usr/bin/python3 tests/trajectory/golden/reference.py --write
// (python3-mpmath); the CTest test trajectory.golden_reference runs
// `reference.py --check` to keep them equal to what the reference computes.
//
// Each survey runs twice, through TrajectoryWalker and through
// ComputeIncrements followed by AdvanceStation; the first differing station
// and field is reported with both values as hex floats.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "csv/survey_csv.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/increments.hpp"
#include "trajectory/stations.hpp"
#include "trajectory/walker.hpp"

namespace lkrva::trajectory {
namespace {

/// A double as Python's float.hex() writes it: "0x1.8000000000000p+1".
std::string Hex(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const char* sign = (bits >> 63) != 0 ? "-" : "";
  const unsigned biased = static_cast<unsigned>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0 && fraction == 0) return std::string(sign) + "0x0.0p+0";
  const int lead = biased == 0 ? 0 : 1;
  const int exponent = biased == 0 ? -1022 : static_cast<int>(biased) - 1023;
  char text[40];
  std::snprintf(text, sizeof text, "%s0x%d.%013" PRIx64 "p%+d", sign, lead, fraction, exponent);
  return text;
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

constexpr int kResults = 9;
constexpr const char* kResultNames[kResults] = {"dCZJS", "dX",   "dY",  "CZJS", "X",
                                                "Y",     "BHFW", "BHJ", "JYQL"};

struct GoldenStation {
  double input[3];  ///< JS, JXJ, FWJ of the record or of the station
  double result[kResults];
};

struct GoldenSurvey {
  std::string where;  ///< file:line of its "survey" line
  std::string name;
  bool records = true;  ///< records loaded with the declination, else station arrays
  std::string source;   ///< the CSV file the records come from, relative to the tree
  double cpj = 0, gtdjs = 0;
  bool has_surface = false;
  GoldenStation surface{};              ///< station 0, for input stations
  std::vector<GoldenStation> stations;  ///< stations 1, 2, …
};

double ParseHex(const std::string& text, const std::string& where) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  if (end == begin || *end != '\0') ADD_FAILURE() << where << ": not a number: " << text;
  return v;
}

std::vector<GoldenSurvey> ReadGolden(const std::string& file) {
  const std::string path = std::string(LKRVA_GOLDEN_DIR) + "/" + file;
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::vector<GoldenSurvey> surveys;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = file + ":" + std::to_string(number);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "survey") {
      surveys.emplace_back();
      surveys.back().where = where;
      words >> surveys.back().name;
      continue;
    }
    if (surveys.empty()) {
      ADD_FAILURE() << where << ": a line before the first survey";
      continue;
    }
    GoldenSurvey& s = surveys.back();
    std::string value;
    if (key == "input") {
      words >> value;
      s.records = value == "records";
    } else if (key == "source") {
      words >> s.source;
    } else if (key == "cpj") {
      words >> value;
      s.cpj = ParseHex(value, where);
    } else if (key == "gtdjs") {
      words >> value;
      s.gtdjs = ParseHex(value, where);
    } else if (key == "end") {
      continue;
    } else {
      GoldenStation station{};
      const bool surface = key == "0";
      const int count = surface ? 3 : 3 + kResults;
      for (int i = 0; i < count; ++i) {
        if (!(words >> value)) {
          ADD_FAILURE() << where << ": " << count << " values expected";
          break;
        }
        const double v = ParseHex(value, where);
        (i < 3 ? station.input[i] : station.result[i - 3]) = v;
      }
      if (surface) {
        s.surface = station;
        s.has_surface = true;
      } else {
        if (key != std::to_string(s.stations.size() + 1)) {
          ADD_FAILURE() << where << ": station " << key << " out of order";
        }
        s.stations.push_back(station);
      }
    }
  }
  return surveys;
}

StationArrays StationsOf(const GoldenSurvey& s) {
  if (s.records) {
    std::vector<SurveyRecord> records;
    for (const GoldenStation& g : s.stations)
      records.push_back({g.input[0], g.input[1], g.input[2]});
    return LoadStations(records, s.cpj);
  }
  EXPECT_TRUE(s.has_surface) << s.where << ": input stations without station 0";
  StationArrays arrays;
  const auto put = [&](const GoldenStation& g) {
    arrays.JSArray.push_back(g.input[0]);
    arrays.JXJArray.push_back(g.input[1]);
    arrays.FWJArray.push_back(g.input[2]);
  };
  put(s.surface);
  for (const GoldenStation& g : s.stations) put(g);
  return arrays;
}

using Results = std::array<double, kResults>;

Results ResultsOf(const SegmentIncrements& inc, const TrajectoryTotals& t) {
  return {inc.dCZJS, inc.dX, inc.dY, t.CZJS, t.X, t.Y, t.BHFW, ClosureDistance(t.X, t.Y), t.JYQL};
}

/// Checks one walk's results against the golden ones: reports the first
/// differing station and field, and how many stations differ in all.
void Compare(const GoldenSurvey& s, const std::vector<Results>& computed, const char* path) {
  ASSERT_EQ(computed.size(), s.stations.size()) << s.where;
  std::size_t first = 0, differing = 0;
  std::string report;
  for (std::size_t k = 1; k <= computed.size(); ++k) {
    const GoldenStation& golden = s.stations[k - 1];
    for (int f = 0; f < kResults; ++f) {
      if (SameBits(computed[k - 1][f], golden.result[f])) continue;
      if (differing++ == 0) {
        first = k;
        report = std::string(kResultNames[f]) + ": engine " + Hex(computed[k - 1][f]) +
                 ", reference " + Hex(golden.result[f]);
      }
      break;
    }
  }
  EXPECT_EQ(differing, 0u) << s.where << " " << s.name << " (" << path << "): station " << first
                           << " differs first, " << report << "; " << differing << " of "
                           << computed.size() << " stations differ";
}

class Golden : public ::testing::TestWithParam<const char*> {};

TEST_P(Golden, walker_equals_the_reference) {
  const std::vector<GoldenSurvey> surveys = ReadGolden(GetParam());
  ASSERT_FALSE(surveys.empty());
  for (const GoldenSurvey& s : surveys) {
    const StationArrays stations = StationsOf(s);
    ASSERT_EQ(stations.size(), s.stations.size() + 1) << s.where;
    std::vector<Results> computed;
    TrajectoryWalker walk(stations, s.gtdjs);
    while (walk.next() <= stations.last()) {
      walk.Advance();
      computed.push_back(ResultsOf(walk.increments(), walk.totals()));
    }
    Compare(s, computed, "TrajectoryWalker");
  }
}

TEST_P(Golden, plain_transcription_equals_the_reference) {
  const std::vector<GoldenSurvey> surveys = ReadGolden(GetParam());
  ASSERT_FALSE(surveys.empty());
  for (const GoldenSurvey& s : surveys) {
    const StationArrays stations = StationsOf(s);
    std::vector<Results> computed;
    TrajectoryTotals totals;
    for (std::size_t k = 1; k <= stations.last(); ++k) {
      const SegmentIncrements inc = ComputeIncrements(stations, k);
      AdvanceStation(stations, k, inc, s.gtdjs, totals);
      computed.push_back(ResultsOf(inc, totals));
    }
    Compare(s, computed, "ComputeIncrements and AdvanceStation");
  }
}

// The reference read its CSV surveys itself; the tool's reader must give the
// same readings, bit for bit.
TEST_P(Golden, survey_reader_gives_the_reference_readings) {
  for (const GoldenSurvey& s : ReadGolden(GetParam())) {
    if (s.source.empty()) continue;
    const csv::SurveyFile file =
        csv::ReadSurveyCsv(std::string(LKRVA_SOURCE_TREE) + "/" + s.source);
    ASSERT_EQ(file.rows.size(), s.stations.size()) << s.where;
    for (std::size_t k = 1; k <= file.rows.size(); ++k) {
      const trajectory::PartialRecord& row = file.rows[k - 1];
      const GoldenStation& golden = s.stations[k - 1];
      ASSERT_TRUE(row.complete()) << s.source << " line " << file.lines[k - 1];
      const double read[3] = {row.JS, *row.JXJ, *row.FWJ};
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(SameBits(read[i], golden.input[i]))
            << s.source << " line " << file.lines[k - 1] << " column " << i << ": reader "
            << Hex(read[i]) << ", reference " << Hex(golden.input[i]);
      }
    }
  }
}

constexpr const char* kGoldenFiles[] = {"segment-examples.golden",
                                        "walk-examples.golden",
                                        "synthetic.golden",
                                        "deviation-m.golden",
                                        "colorado-horizontal-ft.golden",
                                        "well1515-ft.golden",
                                        "well9-ft.golden",
                                        "well10-ft.golden"};

INSTANTIATE_TEST_SUITE_P(files, Golden, ::testing::ValuesIn(kGoldenFiles),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(golden_files, every_file_in_the_folder_is_checked) {
  std::set<std::string> in_folder, checked(std::begin(kGoldenFiles), std::end(kGoldenFiles));
  for (const auto& entry : std::filesystem::directory_iterator(LKRVA_GOLDEN_DIR)) {
    if (entry.path().extension() == ".golden") in_folder.insert(entry.path().filename().string());
  }
  EXPECT_EQ(in_folder, checked);
}

}  // namespace
}  // namespace lkrva::trajectory
