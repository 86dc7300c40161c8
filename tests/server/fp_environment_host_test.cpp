// Hosts whose threads run another floating-point environment: the results are
// those of a thread at 64-bit x87 precision, bit for bit, and every thread
// finds its own control word, flags and MXCSR again after each call.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "csv/survey_csv.hpp"
#include "loaded_library.hpp"
#include "runs/survey_db.hpp"
#include "scripted_ui.hpp"
#include "thread_fp_state.hpp"

namespace lkrva::testing {
namespace {

#if LKRVA_TEST_HAVE_X87

using runs::testing::Row;
using runs::testing::SurveyDb;

/// A host thread's environment: the control word and MXCSR it sets.
struct HostEnvironment {
  const char* name;
  std::uint16_t control;
  std::uint32_t mxcsr;
};

constexpr HostEnvironment kReference{"extended", kX87Extended, kMxcsrDefault};

/// Everything a run gave back, as bits.
struct RunResults {
  std::vector<std::array<std::optional<std::uint64_t>, 9>> table;  ///< the rows after mathtable
  std::vector<std::array<std::uint64_t, 8>> records;               ///< mathrecord's outputs
  friend bool operator==(const RunResults&, const RunResults&) = default;
};

std::array<std::optional<std::uint64_t>, 9> Bits(const Row& r) {
  const std::optional<double> cols[] = {r.JS, r.JXJ,  r.FWJ, r.CZJS, r.X,
                                        r.Y,  r.BHFW, r.BHJ, r.JYQL};
  std::array<std::optional<std::uint64_t>, 9> bits;
  for (std::size_t c = 0; c < 9; ++c) {
    if (cols[c]) bits[c] = std::bit_cast<std::uint64_t>(*cols[c]);
  }
  return bits;
}

class FpHost : public ::testing::Test {
 public:
  const LoadedLibrary& lib = LoadedLibrary::Get();
  ScriptedUi ui;

  void SetUp() override { InstallUi(); }
  void TearDown() override {
    lib.SetUiCallbacks(nullptr);
    EXPECT_EQ(lib.DllCanUnloadNow(), S_OK);
  }
  void InstallUi() {
    const auto cb = ui.Callbacks();
    ASSERT_EQ(lib.SetUiCallbacks(&cb), S_OK);
  }

  IKRVA* NewObject() {
    void* f = nullptr;
    EXPECT_EQ(lib.DllGetClassObject(CLSID_KRVA, IID_IClassFactory, &f), S_OK);
    void* p = nullptr;
    EXPECT_EQ(static_cast<IClassFactory*>(f)->CreateInstance(nullptr, IID_IKRVA, &p), S_OK);
    static_cast<IClassFactory*>(f)->Release();
    return static_cast<IKRVA*>(p);
  }

  /// transparameter on the table `survey` of `db`, its pinyin columns, and
  /// the declination -2.5 given at the prompt.
  HRESULT Trans(IKRVA* k, const SurveyDb& db) {
    std::u16string connection;
    for (char c : db.ConnectionString()) connection += static_cast<char16_t>(c);
    Bstr a(connection.c_str()), t(u"survey"), js(u"JS"), jxj(u"JXJ"), fwj(u"FWJ"), czjs(u"CZJS"),
        bhj(u"BHJ"), bhfw(u"BHFW"), x(u"X"), y(u"Y"), jyql(u"JYQL");
    ui.answers = {"-2.5"};
    return k->transparameter(a, t, nullptr, js, jxj, fwj, czjs, bhj, bhfw, x, y, jyql);
  }
};

/// Survey readings, and the depths mathrecord is asked for.
struct Survey {
  struct Reading {
    double JS, JXJ, FWJ;
  };
  std::vector<Reading> readings;
  std::vector<double> record_depths;
};

/// The first 40 stations of a real well (data/surveys), with its builds,
/// drops and turns; mathrecord at every seventh station and the last.
Survey RealSurvey() {
  const csv::SurveyFile file = csv::ReadSurveyCsv(LKRVA_SURVEYS_DIR "/deviation-m.csv");
  Survey survey;
  for (std::size_t i = 0; i < file.rows.size() && i < 40; ++i) {
    survey.readings.push_back({file.rows[i].JS, *file.rows[i].JXJ, *file.rows[i].FWJ});
    if (i % 7 == 0 || i == 39) survey.record_depths.push_back(file.rows[i].JS);
  }
  return survey;
}

/// A well that leaves the vertical by a few 1e-308 degrees: its east
/// coordinates are subnormal doubles, which a thread with flush-to-zero and
/// denormals-are-zero would turn to 0 on their way into the database.
Survey SubnormalSurvey() {
  Survey survey;
  survey.readings = {{0, 0, 90}, {100, 1e-308, 90}, {200, 3e-308, 90}, {300, 1e-307, 90}};
  survey.record_depths = {100, 200, 300};
  return survey;
}

/// A database name no other test, and no other run of this one, takes at the
/// same time.
std::string UniqueName(const std::string& what) {
  return "fp-" + std::to_string(getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + what;
}

/// On a thread of its own that sets `env` and leaves inexact flags raised,
/// as a host's own arithmetic does: transparameter, mathtable, then mathrecord
/// at the survey's record depths, on a fresh SQLite table of its readings.
/// After each call the thread's state must be what it was.
RunResults RunOnHostThread(FpHost& host, const HostEnvironment& env,
                           const Survey& survey = RealSurvey()) {
  SurveyDb db(UniqueName(env.name));
  for (const Survey::Reading& r : survey.readings) db.Add(r.JS, r.JXJ, r.FWJ);
  IKRVA* k = host.NewObject();
  RunResults results;
  std::thread thread([&] {
    SetThreadFpState(env.control, env.mxcsr);
    ClearX87Flags();
    RaiseInexactFlags();
    const FpState set = ThreadFpState();
    EXPECT_EQ(set.control, AsRead(env.control));
    EXPECT_EQ(set.mxcsr, env.mxcsr | 0x20);  // and the inexact flag
    EXPECT_EQ(set.x87_flags, 0x20);

    EXPECT_EQ(host.Trans(k, db), S_OK);
    EXPECT_EQ(ThreadFpState(), set) << env.name << ", after transparameter";
    EXPECT_EQ(k->mathtable(30), S_OK);
    EXPECT_EQ(ThreadFpState(), set) << env.name << ", after mathtable";
    for (double depth : survey.record_depths) {
      std::array<double, 8> out{};
      EXPECT_EQ(k->mathrecord(depth, 30, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                              &out[6], &out[7]),
                S_OK)
          << depth;
      EXPECT_EQ(ThreadFpState(), set) << env.name << ", after mathrecord at " << depth;
      std::array<std::uint64_t, 8> bits;
      for (std::size_t i = 0; i < 8; ++i) bits[i] = std::bit_cast<std::uint64_t>(out[i]);
      results.records.push_back(bits);
    }
    SetThreadFpState(kX87Extended, kMxcsrDefault);
  });
  thread.join();
  k->Release();
  for (const Row& r : db.Rows()) {
    EXPECT_TRUE(r.CZJS && r.X && r.Y && r.BHFW && r.BHJ && r.JYQL) << env.name;
    results.table.push_back(Bits(r));
  }
  EXPECT_EQ(results.table.size(), survey.readings.size());
  EXPECT_EQ(results.records.size(), survey.record_depths.size());
  return results;
}

TEST_F(FpHost, every_host_environment_gives_the_results_of_extended_precision_bit_for_bit) {
  const RunResults reference = RunOnHostThread(*this, kReference);
  // The survey is no trivial one: it goes somewhere.
  ASSERT_EQ(reference.table.size(), 40u);
  EXPECT_GT(std::fabs(std::bit_cast<double>(*reference.table.back()[4])), 1.0);  // X

  const HostEnvironment hosts[] = {
      {"double-precision", kX87Double, kMxcsrDefault},
      {"single-precision", kX87Single, kMxcsrDefault},
      {"toward-zero", kX87TowardZero, kMxcsrTowardZero},
      {"ftz-daz", kX87Extended, kMxcsrFtzDaz},
      {"msvc-graphics", kX87Single, kMxcsrFtzDaz},
  };
  for (const HostEnvironment& env : hosts) {
    EXPECT_TRUE(RunOnHostThread(*this, env) == reference) << env.name;
  }
}

TEST_F(FpHost, flush_to_zero_and_denormals_are_zero_do_not_reach_subnormal_results) {
  const RunResults reference = RunOnHostThread(*this, kReference, SubnormalSurvey());
  const double x = std::bit_cast<double>(*reference.table[1][4]);
  ASSERT_NE(x, 0);
  ASSERT_LT(std::fabs(x), std::numeric_limits<double>::min());  // subnormal indeed
  for (const HostEnvironment& env :
       {HostEnvironment{"subnormal-ftz-daz", kX87Extended, kMxcsrFtzDaz},
        HostEnvironment{"subnormal-msvc-graphics", kX87Single, kMxcsrFtzDaz}}) {
    EXPECT_TRUE(RunOnHostThread(*this, env, SubnormalSurvey()) == reference) << env.name;
  }
}

TEST_F(FpHost, the_host_callbacks_run_in_the_hosts_environment_and_cannot_change_the_run) {
  const RunResults reference = RunOnHostThread(*this, kReference);

  // A graphics host whose progress callback sets 24 bits, round toward zero
  // and FTZ/DAZ, as a renderer it calls into may do.
  std::vector<FpState> at_prompt, at_progress;
  ui.on_prompt = [&] { at_prompt.push_back(ThreadFpState()); };
  ui.on_progress = [&] {
    at_progress.push_back(ThreadFpState());
    SetThreadFpState(kX87Single | 0x0C00, kMxcsrFtzDaz | 0x6000);
  };
  InstallUi();
  const HostEnvironment host{"callbacks", kX87Double, kMxcsrDefault};
  EXPECT_TRUE(RunOnHostThread(*this, host) == reference);

  ASSERT_EQ(at_prompt.size(), 1u);
  EXPECT_EQ(at_prompt[0].control, kX87Double);
  EXPECT_EQ(at_prompt[0].mxcsr & ~0x3Fu, kMxcsrDefault);
  EXPECT_EQ(at_prompt[0].x87_flags, 0x20);  // the host's own flags, not the run's
  // BEGIN, a STEP per station, FINISH, CLOSE.
  ASSERT_EQ(at_progress.size(), 43u);
  // The first callback finds the host's word; each later one too, whatever
  // the one before it set (the host's environment is the one it called with).
  for (const FpState& s : at_progress) {
    EXPECT_EQ(s.control, kX87Double);
    EXPECT_EQ(s.mxcsr & ~0x3Fu, kMxcsrDefault);
  }
}

/// A horizontal well from a depth of -1.7e308 to 1.7e308: its east
/// coordinate, 3.4e308, is past the largest double.
SurveyDb OverflowingSurvey() {
  SurveyDb db(UniqueName("overflow"));
  db.Add(-1.7e308, 90, 90);
  db.Add(1.7e308, 90, 90);
  return db;
}

TEST_F(FpHost, a_delphi_host_with_unmasked_exceptions_gets_no_sigfpe_and_its_word_back) {
  SurveyDb db = OverflowingSurvey();
  IKRVA* k = NewObject();
  FpState set, after_trans, after_table, after_record;
  HRESULT trans = E_FAIL, table = E_FAIL, record = E_FAIL;
  std::array<double, 8> out{};
  std::thread thread([&] {
    ClearX87Flags();
    SetThreadFpState(kX87Delphi, kMxcsrDelphi);
    set = ThreadFpState();
    trans = Trans(k, db);
    after_trans = ThreadFpState();
    table = k->mathtable(30);
    after_table = ThreadFpState();
    record = k->mathrecord(1.7e308, 30, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5],
                           &out[6], &out[7]);
    after_record = ThreadFpState();
    // A flag the run raised and left would fire at the host's next x87
    // instruction: this one. Reaching the next line is the test.
    X87Wait();
    volatile long double sum = 1.0L;
    sum = sum + 1.0L;
    SetThreadFpState(kX87Extended, kMxcsrDefault);
  });
  thread.join();
  k->Release();
  EXPECT_EQ(set.control, AsRead(kX87Delphi));
  EXPECT_EQ(set.mxcsr, kMxcsrDelphi);
  EXPECT_EQ(trans, S_OK);
  EXPECT_EQ(table, S_OK);
  EXPECT_EQ(after_trans, set);
  EXPECT_EQ(after_table, set);
  EXPECT_EQ(after_record, set);
  // The runs did overflow: the deepest station's results are no finite
  // numbers, so each run failed naming that station, and mathrecord handed
  // nothing back.
  EXPECT_NE(record, S_OK);
  EXPECT_EQ(out[5], 0);
  ASSERT_EQ(ui.messages.size(), 2u);  // mathtable's and mathrecord's
  for (const ScriptedUi::Message& m : ui.messages) {
    EXPECT_NE(m.text.find("station 2 at depth 1.7E308: "), std::string::npos) << m.text;
  }
}

#else
TEST(FpHost, needs_an_x87) { GTEST_SKIP() << "no x87 on this target"; }
#endif

}  // namespace
}  // namespace lkrva::testing
