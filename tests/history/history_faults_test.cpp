// A history that cannot be used never costs the run: the files are written, the status line
// names the file and the cause, and a file that is not Strevo's history stays as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>

#include "history_fixture.h"
#include "output/user_texts.h"
#include "platform/file_path.h"

namespace strevo {
namespace {

void execute_sql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

struct FaultCase {
    std::string name;
    // Makes the fault, given the history file's path; an earlier run has been recorded when
    // `earlier_run`.
    std::function<void(const std::filesystem::path&)> make;
    UserText cause;
    bool earlier_run = false;
    bool columns = false;  // the history could still be read, only not written
    std::string cause_slot_value;
};

// Holds the history's write lock, as another program writing to it would.
struct WriteLock {
    sqlite3* db = nullptr;
    explicit WriteLock(const std::filesystem::path& file) {
        sqlite3_open(file.string().c_str(), &db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    ~WriteLock() { sqlite3_close_v2(db); }
};
std::unique_ptr<WriteLock> held_lock;

class HistoryFault : public test::HistoryRuns, public testing::WithParamInterface<FaultCase> {};

TEST_P(HistoryFault, WritesTheFilesAndNamesTheFileAndTheCause) {
    const FaultCase& fault = GetParam();
    const std::vector<std::pair<std::string, int>> listing = {{"CCTV1", 1}, {"CCTV2", 2}};
    busy_timeout = std::chrono::milliseconds(200);
    if (fault.earlier_run) {
        ASSERT_EQ(run(listing), RunOutcome::files_written);
    }
    fault.make(history_file());
    const bool is_file = std::filesystem::is_regular_file(history_file());
    const std::string before = is_file ? test::read_file(history_file()) : "";

    ASSERT_EQ(run(listing), RunOutcome::files_written);
    EXPECT_EQ(read("TXT直播源_CCTV_已检测.txt"),
              "CCTV1," + streams.at(1) + "\r\nCCTV2," + streams.at(2) + "\r\n");
    const std::string cause = fault.cause_slot_value.empty()
                                  ? user_text(fault.cause)
                                  : user_text(fault.cause, {{"version", fault.cause_slot_value}});
    EXPECT_EQ(view.statuses.back(),
              user_text(UserText::done) +
                  user_text(UserText::history_not_recorded, {{"file", text_from_path(history_file())}, {"cause", cause}}));
    EXPECT_EQ(test::report_lines(report()).front().ends_with("近10次"), fault.columns);
    if (is_file) {
        EXPECT_EQ(test::read_file(history_file()), before) << "the file was changed";
    }
    held_lock.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, HistoryFault,
    testing::Values(
        FaultCase{"FolderInItsPlace", [](const auto& file) { std::filesystem::create_directory(file); },
                  UserText::folder_in_the_way},
        FaultCase{"NotADatabase",
                  [](const auto& file) { write_bytes(file, "这不是数据库，是一个用户的笔记。\n"); },
                  UserText::history_not_a_database},
        FaultCase{"AnotherProgramsDatabase",
                  [](const auto& file) { execute_sql(file, "CREATE TABLE notes (text); INSERT INTO notes VALUES ('mine');"); },
                  UserText::history_not_ours},
        FaultCase{"WrittenByANewerStrevo", [](const auto& file) { execute_sql(file, "PRAGMA user_version = 2"); },
                  UserText::history_newer, true, false, "2"},
        FaultCase{"LockedByAnotherProgram",
                  [](const auto& file) { held_lock = std::make_unique<WriteLock>(file); }, UserText::history_locked,
                  true, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace strevo
