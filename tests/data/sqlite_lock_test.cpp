// Another connection's lock on an SQLite file: reads and writes wait for it
// up to the busy timeout, also when a read of their own is still open, and
// then fail naming the lock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "backends.hpp"
#include "data/database.hpp"
#include "data/error.hpp"
#include "data/query.hpp"
#include "data/sqlite_driver.hpp"

namespace lkrva::data::testing {
namespace {

using std::chrono::milliseconds;
using ::testing::AllOf;
using ::testing::HasSubstr;

void ExecOn(sqlite3* db, const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  if (rc != SQLITE_OK) throw std::runtime_error(std::string(sql) + ": " + message);
}

/// Another connection that takes a lock on the file at once (`begin`, e.g.
/// "BEGIN IMMEDIATE" for the write lock) and gives it up after `hold`.
class LockHolder {
 public:
  LockHolder(const std::string& path, const char* begin, milliseconds hold) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open");
    // Its commit waits, too, while a waiting connection looks in.
    sqlite3_busy_timeout(db_, 5000);
    ExecOn(db_, begin);
    // Written inside the lock, so a writer that waited for it comes after.
    ExecOn(db_, "update t set b = 'holder'");
    thread_ = std::thread([this, hold] {
      std::this_thread::sleep_for(hold);
      // Never throws here: a commit that cannot get its lock only ends
      // the hold, and the connection under test says what went wrong.
      if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    });
  }
  ~LockHolder() {
    thread_.join();
    sqlite3_close(db_);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

 private:
  sqlite3* db_ = nullptr;
  std::thread thread_;
};

/// A file with a table t of three rows, in `journal_mode`.
std::string Survey(const std::string& name, const char* journal_mode) {
  const std::string path = FreshSqliteFile(name);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  ExecOn(db, (std::string("PRAGMA journal_mode=") + journal_mode).c_str());
  ExecOn(db, "create table t (a, b); insert into t values (1, 'x'), (2, 'x'), (3, 'x')");
  sqlite3_close(db);
  return path;
}

TEST(sqlite_lock, a_short_lock_is_waited_for_even_with_a_read_of_our_own_open) {
  const struct {
    const char* journal_mode;
    const char* holder_begins;  // the lock the other connection takes
    bool write;                 // we start writing (with a read of ours open), else we read
  } cases[] = {
      {"delete", "BEGIN IMMEDIATE", true},
      {"wal", "BEGIN IMMEDIATE", true},
      {"delete", "BEGIN EXCLUSIVE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.journal_mode) + " " + c.holder_begins + (c.write ? " write" : ""));
    const std::string path = Survey(std::string("short_lock_") + c.journal_mode, c.journal_mode);
    Database db(OpenSqlite(path), '.');
    Query open_read(db);
    {
      if (c.write) open_read.Open("select * from t order by a");  // stands on its first row
      const LockHolder other(path, c.holder_begins, milliseconds(300));
      if (c.write) {
        // SQLite would refuse at once to start writing beside an open read.
        ASSERT_NO_THROW(db.Begin());
        EXPECT_EQ(db.Write("update t set b = 'run'", {}), 3);
        db.Commit();
      } else {
        Query q(db);
        ASSERT_NO_THROW(q.Open("select * from t where a = 2"));
        EXPECT_EQ(q.FieldByName("b").AsText(), "holder");  // read once the lock was given up
      }
    }
    if (c.write) {  // our own read stayed the snapshot it was opened as
      EXPECT_EQ(open_read.RecordCount(), 3);
      EXPECT_EQ(open_read.FieldByName("b").AsText(), "x");
    }
    Query after(db);
    after.Open("select * from t where a = 3");
    EXPECT_EQ(after.FieldByName("b").AsText(), c.write ? "run" : "holder");
  }
}

TEST(sqlite_lock, a_lock_held_past_the_busy_timeout_fails_naming_the_lock) {
  const std::string path = Survey("long_lock", "delete");
  Database db(OpenSqlite(path, milliseconds(100)), '.');
  Query open_read(db);
  open_read.Open("select * from t");
  const LockHolder other(path, "BEGIN IMMEDIATE", milliseconds(700));
  EXPECT_THAT([&] { db.Begin(); },
              ::testing::ThrowsMessage<DataError>(
                  AllOf(HasSubstr("cannot run \"BEGIN IMMEDIATE\": database is locked"),
                        HasSubstr("another connection held the lock"))));
  EXPECT_FALSE(db.InTransaction());
}

}  // namespace
}  // namespace lkrva::data::testing
