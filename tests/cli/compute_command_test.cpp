#include "cli/compute_command.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "csv/survey_csv.hpp"
#include "text/number_text.hpp"
#include "trajectory/accumulation.hpp"
#include "trajectory/increments.hpp"
#include "trajectory/interpolation.hpp"
#include "trajectory/stations.hpp"

namespace lkrva::cli {
namespace {

/// The expected output, from the plain transcription on one thread.
std::string PlainOutput(const std::vector<trajectory::SurveyRecord>& records, double cpj,
                        double gtdjs) {
  const trajectory::StationArrays s = trajectory::LoadStations(records, cpj);
  std::string out = "JS,JXJ,FWJ,CZJS,X,Y,BHFW,BHJ,JYQL\n";
  trajectory::TrajectoryTotals t;
  for (std::size_t k = 1; k < s.size(); ++k) {
    trajectory::AdvanceStation(s, k, trajectory::ComputeIncrements(s, k), gtdjs, t);
    const trajectory::SurveyRecord& r = records[k - 1];
    for (double v : {r.JS, r.JXJ, r.FWJ, t.CZJS, t.X, t.Y, t.BHFW,
                     trajectory::ClosureDistance(t.X, t.Y), t.JYQL}) {
      text::AppendNumber(out, v, '.');
      out += ',';
    }
    out.back() = '\n';
  }
  return out;
}

TEST(compute_command, large_survey_gives_the_rows_of_the_plain_walk_in_order) {
  // 300,000 rows: read in two halves, walked ahead of the output in chunks.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<trajectory::SurveyRecord> records;
  std::ostringstream csv;
  csv << "MD,INC,AZI\n";
  double js = 0;
  for (int i = 0; i < 300000; ++i) {
    js += 10 + 20 * unit(rng);
    // Written with 15 digits, as the plain walk must then read them.
    const std::string depth = text::FormatNumber(js, '.');
    const std::string inclination = text::FormatNumber(90 * unit(rng), '.');
    const std::string azimuth = text::FormatNumber(360 * unit(rng), '.');
    csv << depth << ',' << inclination << ',' << azimuth << '\n';
    records.push_back({*text::ParseNumber(depth, '.'), *text::ParseNumber(inclination, '.'),
                       *text::ParseNumber(azimuth, '.')});
  }
  const auto dir = std::filesystem::temp_directory_path() / "lkrva-compute-test";
  std::filesystem::create_directories(dir);
  const auto input = dir / "survey.csv";
  std::ofstream(input) << csv.str();
  ASSERT_GT(std::filesystem::file_size(input), 4u << 20);

  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  RunCompute({input.string(), -2.5, 30}, out);
  std::string got(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  ASSERT_EQ(std::fread(got.data(), 1, got.size(), out), got.size());
  std::fclose(out);
  std::filesystem::remove_all(dir);

  EXPECT_TRUE(got == PlainOutput(records, -2.5, 30));
}

/// `text` written to a fresh file in a folder of its own; the folder goes
/// when the object does.
class TempCsv {
 public:
  TempCsv(const std::string& name, const std::string& text)
      : dir_(std::filesystem::temp_directory_path() / ("lkrva-compute-" + name)) {
    std::filesystem::create_directories(dir_);
    std::ofstream(path()) << text;
  }
  ~TempCsv() { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "survey.csv").string(); }

 private:
  std::filesystem::path dir_;
};

/// What RunCompute writes for `options`.
std::string Computed(const ComputeOptions& options) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) throw std::runtime_error("no temporary file");
  try {
    RunCompute(options, out);
  } catch (...) {
    std::fclose(out);
    throw;
  }
  std::string got(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  const std::size_t read = std::fread(got.data(), 1, got.size(), out);
  std::fclose(out);
  got.resize(read);
  return got;
}

TEST(compute_command, exact_numbers_read_back_to_the_engines_doubles) {
  // 20,000 rows, some readings missing: more than two chunks of output.
  std::mt19937_64 rng(8);
  std::uniform_real_distribution<double> unit(0, 1);
  std::ostringstream csv;
  csv << "MD,INC,AZI\n";
  double js = 0;
  for (int i = 0; i < 20000; ++i) {
    js += 30 * unit(rng);
    csv << text::FormatNumber(js, '.') << ',';
    if (i % 97 != 5) csv << text::FormatNumber(90 * unit(rng), '.');
    csv << ',' << text::FormatNumber(360 * unit(rng), '.') << '\n';
  }
  const TempCsv input("exact", csv.str());
  const std::string exact = Computed({input.path(), -2.5, 30, true});

  // The engine's own doubles: the readings as compute fills them (15-digit
  // text read back), walked by the plain transcription.
  csv::SurveyFile survey = csv::ReadSurveyCsv(input.path());
  trajectory::FillMissingReadings(survey.rows, [](double v) { return text::AsWrittenNumber(v); });
  std::vector<trajectory::SurveyRecord> records;
  for (const trajectory::PartialRecord& r : survey.rows) records.push_back({r.JS, *r.JXJ, *r.FWJ});
  const trajectory::StationArrays s = trajectory::LoadStations(records, -2.5);
  trajectory::TrajectoryTotals t;

  std::istringstream lines(exact);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "JS,JXJ,FWJ,CZJS,X,Y,BHFW,BHJ,JYQL");
  std::size_t k = 0;
  while (std::getline(lines, line)) {
    ++k;
    ASSERT_LT(k, s.size());
    trajectory::AdvanceStation(s, k, trajectory::ComputeIncrements(s, k), 30, t);
    const trajectory::SurveyRecord& r = records[k - 1];
    const double expected[] = {r.JS,  r.JXJ, r.FWJ,  t.CZJS,
                               t.X,   t.Y,   t.BHFW, trajectory::ClosureDistance(t.X, t.Y),
                               t.JYQL};
    const char* p = line.c_str();
    for (double want : expected) {
      char* end = nullptr;
      const double got = std::strtod(p, &end);
      ASSERT_NE(end, p) << line;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want))
          << "station " << k << ": " << line;
      p = *end == ',' ? end + 1 : end;
    }
    EXPECT_EQ(*p, '\0') << line;
  }
  EXPECT_EQ(k, records.size());

  // The default output is the 15-digit form of the same numbers.
  EXPECT_TRUE(Computed({input.path(), -2.5, 30, false}) == PlainOutput(records, -2.5, 30));
}

TEST(compute_command, results_that_are_not_finite_fail_before_anything_is_written) {
  const struct {
    const char* name;
    const char* csv;
    double declination, gtdjs;
    const char* message;  // after the file name
  } cases[] = {
      {"huge depth difference", "JS,JXJ,FWJ\n-1.7e308,0,0\n1.7e308,0,0\n", 0, 30,
       ":3: station 2 at depth 1.7E308: the vertical depth is not a finite number"},
      {"huge depths, closure distance",
       "Well X\nJS,JXJ,FWJ\n-1.7e308,90,270\n0,90,90\n5e307,90,90\n6e307,90,90\n", 0, 30,
       ":5: station 3 at depth 5E307: the closure distance is not a finite number"},
      {"segment of the smallest length", "JS,JXJ,FWJ\n0,0,0\n5e-324,10,0\n", 0, 30,
       ":3: station 2 at depth 4.94065645841247E-324: the curvature is not a finite number"},
      {"huge reference length", "JS,JXJ,FWJ\n100,0,0\n130,40,0\n", 0, 1.7e308,
       ":3: station 2 at depth 130: the curvature is not a finite number"},
      {"inclination near the double limit", "JS,JXJ,FWJ\n20,1.7e308,0\n", 0, 30,
       ":2: station 1 at depth 20: the curvature is not a finite number"},
      {"azimuth near the double limit", "JS,JXJ,FWJ\n10,10,0\n11,10,1.7e308\n", 0, 30,
       ":3: station 2 at depth 11: the curvature is not a finite number"},
      {"declination near the double limit", "JS,JXJ,FWJ\n100,2,1e308\n", 1.7e308, 30,
       ":2: station 1 at depth 100: the north coordinate is not a finite number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempCsv input("overflow", c.csv);
    for (const bool exact : {false, true}) {
      std::FILE* out = std::tmpfile();
      ASSERT_NE(out, nullptr);
      try {
        RunCompute({input.path(), c.declination, c.gtdjs, exact}, out);
        ADD_FAILURE() << "no exception";
      } catch (const csv::SurveyFileError& e) {
        ADD_FAILURE() << "an input error: " << e.what();
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), input.path() + c.message);
      }
      EXPECT_EQ(std::ftell(out), 0) << "written before the failure";
      std::fclose(out);
    }
  }
}

}  // namespace
}  // namespace lkrva::cli
