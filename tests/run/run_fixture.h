// What the run's tests share: a folder of their own for the files, and the options a run
// gets from the program, pointed at the test's site and the library this build made.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_path.h"
#include "platform/run_directory.h"
#include "run/run_options.h"
#include "support/read_file.h"
#include "text/code_page.h"

namespace strevo::test {

class RunFixture : public testing::Test {
  protected:
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = std::filesystem::temp_directory_path() / ("strevo_run_" + test + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // No pauses: a test that acts during one sets its own.
    RunOptions options(const std::string& search_base) const {
        return {.search_base = search_base,
                .output_folder = folder,
                .library = {run_directory() / XL_BUILT_RELATIVE_FOLDER / XL_BUILT_NAME, {}},
                .timings = {.page_count_pause = std::chrono::milliseconds(0), .step_pause = std::chrono::milliseconds(0)}};
    }
    std::filesystem::path output(const std::string& utf8_name) const { return folder / utf8_path(utf8_name); }
    std::string read(const std::string& utf8_name) const { return read_file(output(utf8_name)); }

    std::filesystem::path folder;
};

}  // namespace strevo::test
