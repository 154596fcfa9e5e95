// What another program puts at a file's name during a run is checked before it is replaced.
#include "platform/Paths.h"
#include "tests/archive/SystemCases.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

// What another program puts at a file's name while the run goes is checked as what stood there
// before the run would be: in a folder the run made itself, whose names are taken to be free
// until the file is committed, as much as in one that was there.
std::vector<TAppearsCase> AppearsCases() {
    std::vector<TAppearsCase> cases = {
        TAppearsCase{"writable_file",
                     [](const TTempDir&, const std::string& at) { WriteFile(at, ToBytes("old")); },
                     std::nullopt, [](const std::string& at) { EXPECT_EQ(Slurp(at), "new"); }},
        TAppearsCase{"read_only_file",
                     [](const TTempDir&, const std::string& at) {
                         WriteFile(at, ToBytes("old"));
                         MakeReadOnly(at);
                     },
                     "File access denied",
                     [](const std::string& at) { EXPECT_EQ(Slurp(at), "old"); }},
        TAppearsCase{"folder",
                     [](const TTempDir&, const std::string& at) {
                         std::filesystem::create_directories(at + NativePath("/inside"));
                     },
                     "File access denied",
                     [](const std::string& at) { EXPECT_TRUE(IsDir(at + NativePath("/inside"))); }},
        TAppearsCase{
            "the_input_archive",
            [](const TTempDir& dir, const std::string& at) {
                std::filesystem::create_hard_link(PathOf(dir / "in.pkg"), PathOf(at));
            },
            "Cannot replace the input file",
            [](const std::string& at) { EXPECT_GT(std::filesystem::file_size(at), 100u); }}};
    for (auto& c : SystemAppearsCases())
        cases.push_back(std::move(c));
    return cases;
}

std::string AppearsCaseName(const testing::TestParamInfo<std::tuple<TAppearsCase, bool>>& info) {
    return std::string(std::get<0>(info.param).Id) +
           (std::get<1>(info.param) ? "_in_a_folder_that_was_there" : "_in_a_new_folder");
}

class AppearsMidRun : public testing::TestWithParam<std::tuple<TAppearsCase, bool>> {};

TEST_P(AppearsMidRun, IsCheckedBeforeItIsReplaced) {
    const auto& [c, folderExisted] = GetParam();
    TTempDir dir;
    const std::string out = dir / "out";
    if (folderExisted)
        std::filesystem::create_directories(out + NativePath("/g"));
    TFakeOps ops;
    bool placed = false;
    ops.OnPump = [&](TFakeOps&) {
        if (!placed && Exists(out + NativePath("/g/a"))) {
            c.Place(dir, out + NativePath("/g/b"));
            placed = true;
        }
    };
    const auto run = RunArchive(
        dir, BuildArchive(Group("", {Group("g", {Stored("a", "1"), Stored("b", "new")})})).Bytes,
        ops, out);
    ASSERT_TRUE(placed);
    EXPECT_EQ(run.Error, c.Error);
    c.Check(out + NativePath("/g/b"));
    EXPECT_EQ(ListDir(out + NativePath("/g")), (Lines{"a", "b"})); // no temporary file left
}

INSTANTIATE_TEST_SUITE_P(Cases, AppearsMidRun,
                         testing::Combine(testing::ValuesIn(AppearsCases()), testing::Bool()),
                         AppearsCaseName);

} // namespace
