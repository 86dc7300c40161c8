// The SQLite backend: files opened through the SQLite C library.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "data/driver.hpp"

namespace lkrva::data {

/// How long a connection waits for a lock that another holds before its
/// statement fails.
inline constexpr std::chrono::milliseconds kSqliteBusyTimeout{5000};

/// Opens the existing SQLite file `path` for reading and writing (a missing
/// file is an error, never created), with a busy timeout (a few seconds
/// unless told otherwise) so that a short lock held by another program does
/// not fail a run: a statement that meets a lock waits for it that long,
/// then fails saying that the database is locked. The database's own
/// journal and synchronous settings are left as they are.
std::unique_ptr<DriverConnection> OpenSqlite(
    const std::string& path, std::chrono::milliseconds busy_timeout = kSqliteBusyTimeout);

}  // namespace lkrva::data
