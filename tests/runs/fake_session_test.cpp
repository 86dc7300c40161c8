// The runs over a survey table that fails where it is told to: every
// failure keeps the message the user has always seen, the progress bar
// stands at the failing record, the outcome counts what was committed, and
// the table is closed on every path.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_survey.hpp"
#include "pinyin_parameters.hpp"
#include "run_module.hpp"

namespace lkrva::runs {
namespace {

using testing::FakeFailures;
using testing::FakeRecord;
using testing::FakeSurvey;
using testing::Module;

constexpr const char* kWriteBack =
    "数据表中的数据填写不正确，计算的值超出实际的范围,请检查后重新计算。";
constexpr std::uint32_t kWarning = 0x30;
constexpr std::uint32_t kError = 0x10;

/// Six records 100 m apart; records 2 and 5 lack their inclination.
std::vector<FakeRecord> SixRecords() {
  std::vector<FakeRecord> r;
  for (int i = 1; i <= 6; ++i) {
    r.push_back({100.0 * i, i == 2 || i == 5 ? std::nullopt : std::optional<double>(2.0 * i), 10,
                 std::nullopt});
  }
  return r;
}

std::size_t WithResults(const FakeSurvey& s) {
  std::size_t n = 0;
  for (const FakeRecord& r : s.records) n += r.results ? 1 : 0;
  return n;
}

std::size_t Complete(const FakeSurvey& s) {
  std::size_t n = 0;
  for (const FakeRecord& r : s.records) n += r.JXJ && r.FWJ ? 1 : 0;
  return n;
}

/// A module whose runs open `fake`; the connection string is never used.
struct FakeModule : Module {
  FakeModule(FakeSurvey& fake, data::CommitPolicy policy)
      : Module(testing::PinyinParameters("Provider=SQLite;Data Source=unused.db", "survey")) {
    open_survey = fake.Opener();
    commit = policy;
  }
};

struct Case {
  const char* name;
  FakeFailures fail;
  data::CommitPolicy commit;
  const char* message;  // the box's text; "计算失败：" is followed by the cause
  const char* title;
  std::uint32_t icon;
  const char* cause;
  std::size_t records, results_written, readings_filled;
  int steps_at_message;  // -1: no bar on screen when the message came
};

FakeFailures Open(const char* cause) {
  FakeFailures f;
  f.open = cause;
  return f;
}
FakeFailures Lookup(const char* cause, std::size_t at) {
  FakeFailures f;
  f.lookup = cause;
  f.lookup_at = at;
  return f;
}
FakeFailures Write(std::size_t at, std::size_t batch) {
  FakeFailures f;
  f.write_at = at;
  f.batch = batch;
  return f;
}
FakeFailures Commit(const char* cause, std::size_t batch = 1) {
  FakeFailures f;
  f.commit = cause;
  f.batch = batch;
  return f;
}

constexpr auto kEvery = data::CommitPolicy::kEverySecond;
constexpr auto kWhole = data::CommitPolicy::kWholeRun;

const Case kTableCases[] = {
    {"a dropped connection", Open("server closed the connection unexpectedly"), kEvery,
     "数据初始化失败！", "警告", kWarning, "server closed the connection", 0, 0, 0, -1},
    {"a missing table", Open("no such table: survey"), kEvery, "数据初始化失败！", "警告", kWarning,
     "no such table: survey", 0, 0, 0, -1},
    {"a failing first lookup", Lookup("lookup refused", 1), kEvery, "计算失败：", "错误", kError,
     "lookup refused", 0, 0, 0, -1},
    {"a failing second lookup", Lookup("lookup refused", 2), kEvery, "计算失败：", "错误", kError,
     "lookup refused", 0, 0, 1, -1},
    {"a failing second lookup, whole run", Lookup("lookup refused", 2), kWhole, "计算失败：",
     "错误", kError, "lookup refused", 0, 0, 0, -1},
    {"record 4 refuses", Write(4, 1), kEvery, kWriteBack, "警告", kWarning, "value out of range", 6,
     3, 2, 4},
    {"record 1 refuses", Write(1, 1), kEvery, kWriteBack, "警告", kWarning, "value out of range", 6,
     0, 2, 1},
    {"record 6 refuses", Write(6, 1), kEvery, kWriteBack, "警告", kWarning, "value out of range", 6,
     5, 2, 6},
    {"record 4 refuses, whole run", Write(4, 1), kWhole, kWriteBack, "警告", kWarning,
     "value out of range", 6, 0, 0, 4},
    {"record 5 refuses in a batch of 3", Write(5, 3), kEvery, kWriteBack, "警告", kWarning,
     "value out of range", 6, 4, 2, 5},
    {"record 2 refuses in a batch of 4", Write(2, 4), kEvery, kWriteBack, "警告", kWarning,
     "value out of range", 6, 1, 2, 2},
    {"record 6 refuses in the batch sent at the end", Write(6, 4), kEvery, kWriteBack, "警告",
     kWarning, "value out of range", 6, 5, 2, 6},
    {"record 5 refuses in a batch of 4, whole run", Write(5, 4), kWhole, kWriteBack, "警告",
     kWarning, "value out of range", 6, 0, 0, 5},
    {"a refused commit", Commit("could not commit"), kEvery, "计算失败：", "错误", kError,
     "could not commit", 6, 6, 2, -1},
    {"a refused commit, whole run", Commit("could not commit", 4), kWhole, "计算失败：", "错误",
     kError, "could not commit", 6, 0, 0, -1},
};

TEST(whole_table_run_on_fake, each_failure_is_told_as_always_and_closes_the_table) {
  for (const Case& c : kTableCases) {
    SCOPED_TRACE(c.name);
    FakeSurvey fake;
    fake.records = SixRecords();
    fake.fail = c.fail;
    FakeModule m(fake, c.commit);
    // The bar never runs ahead of the table: results held back are not shown.
    fake.on_write = [&](std::size_t) {
      ASSERT_EQ(m.ui.progress.size(), 1u);
      EXPECT_LE(static_cast<std::size_t>(m.ui.progress[0].steps), fake.results_sent + 1);
    };
    m.Table();

    ASSERT_EQ(m.ui.messages.size(), 1u);
    const testing::Message& told = m.ui.messages[0];
    const std::string expected_text = c.message == std::string("计算失败：")
                                          ? c.message + std::string(m.outcome.cause)
                                          : c.message;
    EXPECT_EQ(told.text, expected_text);
    EXPECT_EQ(told.title, c.title);
    EXPECT_EQ(told.icon, c.icon);
    ASSERT_EQ(m.ui.causes.size(), 1u);
    EXPECT_NE(m.ui.causes[0].find(c.cause), std::string::npos) << m.ui.causes[0];
    EXPECT_EQ(told.cause, m.ui.causes[0]);
    EXPECT_TRUE(m.outcome.failed);
    EXPECT_EQ(m.outcome.cause, m.ui.causes[0]);

    EXPECT_EQ(m.outcome.records, c.records);
    EXPECT_EQ(m.outcome.results_written, c.results_written);
    EXPECT_EQ(m.outcome.readings_filled, c.readings_filled);
    // The counts are what the table holds for good.
    EXPECT_EQ(WithResults(fake), c.results_written);
    EXPECT_EQ(Complete(fake), 4 + c.readings_filled);

    if (c.steps_at_message < 0) {
      for (const testing::ProgressLog& p : m.ui.progress) EXPECT_FALSE(p.open_at_message);
    } else {
      ASSERT_EQ(m.ui.progress.size(), 1u);
      EXPECT_TRUE(m.ui.progress[0].open_at_message);
      EXPECT_EQ(m.ui.progress[0].steps_at_message, c.steps_at_message);
    }
    for (const testing::ProgressLog& p : m.ui.progress) {
      EXPECT_TRUE(p.closed);
      EXPECT_EQ(p.finished, "");
    }
    EXPECT_EQ(fake.opened, 1u);
    EXPECT_TRUE(fake.closed);
    EXPECT_FALSE(fake.finished);
    EXPECT_EQ(m.stations.size(), 0u);
  }
}

TEST(whole_table_run_on_fake, batched_results_all_go_in_and_the_bar_follows_the_table) {
  for (const std::size_t batch : {1u, 4u, 6u, 10u}) {
    for (const auto commit : {kEvery, kWhole}) {
      SCOPED_TRACE(batch);
      FakeSurvey fake;
      fake.records = SixRecords();
      fake.fail.batch = batch;
      FakeModule m(fake, commit);
      fake.on_write = [&](std::size_t) {
        ASSERT_EQ(m.ui.progress.size(), 1u);
        EXPECT_LE(static_cast<std::size_t>(m.ui.progress[0].steps), fake.results_sent + 1);
      };
      m.Table();
      EXPECT_TRUE(m.ui.messages.empty());
      EXPECT_FALSE(m.outcome.failed);
      EXPECT_EQ(m.outcome.records, 6u);
      EXPECT_EQ(m.outcome.results_written, 6u);
      EXPECT_EQ(m.outcome.readings_filled, 2u);
      EXPECT_EQ(WithResults(fake), 6u);
      EXPECT_EQ(Complete(fake), 6u);
      ASSERT_EQ(m.ui.progress.size(), 1u);
      EXPECT_EQ(m.ui.progress[0].maximum, 6);
      EXPECT_EQ(m.ui.progress[0].steps, 6);
      EXPECT_EQ(m.ui.progress[0].finished, "计算完毕！");
      EXPECT_TRUE(m.ui.progress[0].closed);
      EXPECT_TRUE(fake.finished);
      EXPECT_TRUE(fake.closed);
      EXPECT_EQ(m.stations.size(), 0u);
    }
  }
}

// The single-depth run writes only the fill pass's readings: its failures
// are those of opening, looking up and committing.
const Case kRecordCases[] = {
    {"a dropped connection", Open("server closed the connection unexpectedly"), kEvery,
     "数据初始化失败！", "警告", kWarning, "server closed the connection", 0, 0, 0, -1},
    {"a failing second lookup", Lookup("lookup refused", 2), kEvery, "计算失败：", "错误", kError,
     "lookup refused", 0, 0, 1, -1},
    {"a failing second lookup, whole run", Lookup("lookup refused", 2), kWhole, "计算失败：",
     "错误", kError, "lookup refused", 0, 0, 0, -1},
    {"a refused commit", Commit("could not commit"), kEvery, "计算失败：", "错误", kError,
     "could not commit", 6, 0, 2, -1},
    {"a refused commit, whole run", Commit("could not commit"), kWhole, "计算失败：", "错误",
     kError, "could not commit", 6, 0, 0, -1},
};

TEST(single_depth_run_on_fake, each_failure_is_told_as_always_and_closes_the_table) {
  for (const Case& c : kRecordCases) {
    SCOPED_TRACE(c.name);
    FakeSurvey fake;
    fake.records = SixRecords();
    fake.fail = c.fail;
    FakeModule m(fake, c.commit);
    EXPECT_FALSE(m.Record(300));
    ASSERT_EQ(m.ui.messages.size(), 1u);
    const testing::Message& told = m.ui.messages[0];
    const std::string expected_text = c.message == std::string("计算失败：")
                                          ? c.message + std::string(m.outcome.cause)
                                          : c.message;
    EXPECT_EQ(told.text, expected_text);
    EXPECT_EQ(told.title, c.title);
    EXPECT_EQ(told.icon, c.icon);
    ASSERT_EQ(m.ui.causes.size(), 1u);
    EXPECT_NE(m.ui.causes[0].find(c.cause), std::string::npos) << m.ui.causes[0];
    EXPECT_TRUE(m.outcome.failed);
    EXPECT_EQ(m.outcome.records, c.records);
    EXPECT_EQ(m.outcome.results_written, 0u);
    EXPECT_EQ(m.outcome.readings_filled, c.readings_filled);
    EXPECT_EQ(Complete(fake), 4 + c.readings_filled);
    EXPECT_EQ(WithResults(fake), 0u);
    EXPECT_TRUE(m.ui.progress.empty());
    EXPECT_EQ(fake.opened, 1u);
    EXPECT_TRUE(fake.closed);
  }
}

TEST(single_depth_run_on_fake, hands_back_the_readings_the_table_holds_after_the_fill) {
  for (const auto commit : {kEvery, kWhole}) {
    FakeSurvey fake;
    fake.records = SixRecords();
    FakeModule m(fake, commit);
    const std::optional<StationResult> r = m.Record(500);
    ASSERT_TRUE(r);
    EXPECT_TRUE(m.ui.messages.empty());
    // Record 5 lacked its inclination: halfway between 8 and 12.
    EXPECT_EQ(r->JXJ, 10);
    EXPECT_EQ(r->FWJ, 10);
    EXPECT_EQ(m.outcome.records, 6u);
    EXPECT_EQ(m.outcome.readings_filled, 2u);
    EXPECT_EQ(Complete(fake), 6u);
    EXPECT_TRUE(fake.finished);
    EXPECT_TRUE(fake.closed);
  }
}

}  // namespace
}  // namespace lkrva::runs
