// Archive runs with links in the destination: nothing touched outside it.
//
// Links that another local user may have left in the destination: nothing is ever created,
// replaced or removed outside it, whichever way the system resolves names.
#include "platform/Folder.h"
#include "platform/RunError.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/RunHelpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

struct TLinkCase {
    const char* Name;
    // Prepares the set-up in `out` (the destination as named) with `outside` at hand, which
    // holds a file "victim" that must stay as it is.
    std::function<void(const std::string& out, const std::string& outside)> Prepare;
    TEntry Root;
    // The log, with "OUT" for the destination as named.
    Lines Log;
    std::function<void(const std::string& out, const std::string& outside)> Check =
        [](const std::string&, const std::string&) {};
};

void Link(const std::string& target, const std::string& at) {
    std::filesystem::create_directories(std::filesystem::path(at).parent_path());
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
}

std::vector<TLinkCase> LinkCases() {
    return {
        {"folder link at a group's name",
         [](const std::string& out, const std::string& outside) { Link(outside, out + "/data"); },
         Group("", {Group("data", {Stored("victim", "evil")}), Stored("after", "1")}),
         {"GRP : OUT", "SKIP: OUT/data", "FILE: OUT/after"}},
        {"dangling link at a group's name",
         [](const std::string& out, const std::string& outside) {
             Link(outside + "/made", out + "/data");
         },
         Group("", {Group("data", {Stored("f", "evil")})}),
         {"GRP : OUT", "SKIP: OUT/data"},
         [](const std::string&, const std::string& outside) {
             EXPECT_FALSE(Exists(outside + "/made"));
         }},
        {"link deeper down, in a group already there",
         [](const std::string& out, const std::string& outside) {
             std::filesystem::create_directories(out + "/g");
             Link(outside, out + "/g/sub");
         },
         Group("", {Group("g", {Group("sub", {Stored("victim", "evil")}), Stored("b", "2")})}),
         {"GRP : OUT", "GRP : OUT/g", "SKIP: OUT/g/sub", "FILE: OUT/g/b"}},
        {"link in a file name's own folder part",
         [](const std::string& out, const std::string& outside) { Link(outside, out + "/x"); },
         Group("", {Stored("x/victim", "evil")}),
         {"GRP : OUT", "SKIP: OUT/x/victim"}},
        {"link at a file's own name is replaced, its target untouched",
         [](const std::string& out, const std::string& outside) {
             Link(outside + "/victim", out + "/f");
         },
         Group("", {Stored("f", "new")}),
         {"GRP : OUT", "FILE: OUT/f"},
         [](const std::string& out, const std::string&) {
             EXPECT_FALSE(std::filesystem::is_symlink(out + "/f"));
             EXPECT_EQ(Slurp(out + "/f"), "new");
         }},
        // A link that stays inside the destination is passed over as well: what it leads to
        // is not the group the archive names.
        {"folder link to another folder inside, by its full name",
         [](const std::string& out, const std::string&) {
             std::filesystem::create_directories(out + "/real");
             WriteFile(out + "/real/victim", ToBytes("mine"));
             Link(out + "/real", out + "/data");
         },
         Group("", {Group("data", {Stored("victim", "evil"), Stored("new", "1")})}),
         {"GRP : OUT", "SKIP: OUT/data"},
         [](const std::string& out, const std::string&) {
             EXPECT_EQ(ListDir(out + "/real"), Lines{"victim"});
             EXPECT_EQ(Slurp(out + "/real/victim"), "mine");
         }},
        {"link in a file name's folder part to a folder inside, by a relative name",
         [](const std::string& out, const std::string&) {
             std::filesystem::create_directories(out + "/g/real");
             WriteFile(out + "/g/real/victim", ToBytes("mine"));
             Link("real", out + "/g/x");
         },
         Group("", {Group("g", {Stored("x/victim", "evil"), Stored("y", "2")})}),
         {"GRP : OUT", "GRP : OUT/g", "SKIP: OUT/g/x/victim", "FILE: OUT/g/y"},
         [](const std::string& out, const std::string&) {
             EXPECT_EQ(ListDir(out + "/g/real"), Lines{"victim"});
             EXPECT_EQ(Slurp(out + "/g/real/victim"), "mine");
         }},
        {"folder link deeper down to a folder higher up inside",
         [](const std::string& out, const std::string&) {
             std::filesystem::create_directories(out);
             WriteFile(out + "/victim", ToBytes("mine"));
             Link("../..", out + "/g/s/up");
         },
         Group("", {Group("g", {Group("s", {Group("up", {Stored("victim", "evil")})})})}),
         {"GRP : OUT", "GRP : OUT/g", "GRP : OUT/g/s", "SKIP: OUT/g/s/up"},
         [](const std::string& out, const std::string&) {
             EXPECT_EQ(Slurp(out + "/victim"), "mine");
         }},
        {"the destination itself a link: followed, as the user chose it",
         [](const std::string& out, const std::string& outside) {
             std::filesystem::create_directories(outside + "/real");
             Link(outside + "/real", out);
         },
         Group("", {Group("g", {Stored("f", "1")})}),
         {"GRP : OUT", "GRP : OUT/g", "FILE: OUT/g/f"},
         [](const std::string& out, const std::string& outside) {
             EXPECT_EQ(Slurp(outside + "/real/g/f"), "1");
             EXPECT_EQ(Slurp(out + "/g/f"), "1");
         }},
    };
}

Lines Expand(const Lines& lines, const std::string& out) {
    Lines result;
    for (std::string line : lines) {
        line.replace(line.find("OUT"), 3, out);
        result.push_back(line);
    }
    return result;
}

// Each case runs twice: with the kernel resolving names below a folder in one call, and with
// a system that cannot, where names are walked one component at a time.
class Confinement : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!GetParam())
            Fs.Fail(TFaultyFileSystem::TCall::OpenBeneath, ENOSYS);
    }
    TFaultyFileSystem Fs;
};

TEST_P(Confinement, LinksInTheDestinationLeadNowhereElse) {
    for (const auto& c : LinkCases()) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string out = dir / "out", outside = dir / "outside";
        std::filesystem::create_directories(outside);
        WriteFile(outside + "/victim", ToBytes("secret"));
        c.Prepare(out, outside);
        const auto before = ListDir(outside);
        TFakeOps ops;
        const auto run = RunArchive(dir, BuildArchive(c.Root).Bytes, ops, out, Fs);
        EXPECT_EQ(run.Error, std::nullopt);
        EXPECT_EQ(run.Lines, Expand(c.Log, out));
        EXPECT_EQ(Slurp(outside + "/victim"), "secret");
        EXPECT_EQ(ListDir(outside), before);
        c.Check(out, outside);
    }
}

TEST_P(Confinement, AFolderSwappedForALinkDuringTheRunIsNotFollowed) {
    TTempDir dir;
    const std::string out = dir / "out", outside = dir / "outside";
    std::filesystem::create_directories(outside);
    TFakeOps ops;
    bool swapped = false;
    ops.OnPump = [&](TFakeOps&) {
        if (swapped || !Exists(out + "/g/a"))
            return;
        // After g's first file: g moves aside and a link to elsewhere takes its name.
        std::filesystem::rename(out + "/g", out + "/g.old");
        ASSERT_EQ(::symlink(outside.c_str(), (out + "/g").c_str()), 0);
        swapped = true;
    };
    const auto archive =
        BuildArchive(Group("", {Group("g", {Stored("a", "1"), Stored("b", "2"), Group("s", {})})}));
    const auto run = RunArchive(dir, archive.Bytes, ops, out, Fs);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(run.Error, std::nullopt);
    EXPECT_TRUE(ListDir(outside).empty());
    // The group's files and its sub-group went on into the folder the group had, wherever it
    // now stands: nothing was made through the link.
    EXPECT_EQ(ListDir(out + "/g.old"), (Lines{"a", "b", "s"}));
    EXPECT_TRUE(std::filesystem::is_directory(out + "/g.old/s"));
    EXPECT_EQ(run.Lines.back(), "GRP : " + out + "/g/s");
}

// An archive's own folder (named by the program below the destination given) that is a link
// is refused, whether it stood there before the run or took the folder's place once made.
TEST_P(Confinement, AnOwnFolderThatIsALinkIsRefused) {
    const auto archive =
        BuildArchive(Group("", {Stored("a", "1"), Group("g", {Stored("b", "2")})}));
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "a link there before the run" : "a link put there once made");
        TTempDir dir;
        const std::string given = dir / "given", out = given + "/own", outside = dir / "outside";
        std::filesystem::create_directories(outside);
        if (before)
            Link(outside, out);
        else
            // Between the folder made and its first file: the room check comes in between.
            Fs.Before(TFaultyFileSystem::TCall::FreeSpace, [&] {
                std::filesystem::rename(out, out + ".old");
                ASSERT_EQ(::symlink(outside.c_str(), out.c_str()), 0);
            });
        TFakeOps ops;
        TUnpackChoice choice;
        choice.OwnFolder = true;
        const auto run = RunArchive(dir, archive.Bytes, ops, out, Fs, choice);
        EXPECT_EQ(run.Error, ErrorText::LinkAtFolder);
        EXPECT_TRUE(ListDir(outside).empty());
        EXPECT_TRUE(std::filesystem::is_symlink(out));
        if (!before) {
            EXPECT_TRUE(ListDir(out + ".old").empty());
        }
    }
    // The folder given itself is the user's choice: a link there is followed.
    TTempDir dir;
    const std::string target = dir / "target", given = dir / "given";
    std::filesystem::create_directories(target);
    Link(target, given);
    TFakeOps ops;
    TUnpackChoice choice;
    choice.OwnFolder = true;
    const auto run = RunArchive(dir, archive.Bytes, ops, given + "/own", Fs, choice);
    EXPECT_EQ(run.Error, std::nullopt);
    EXPECT_EQ(Slurp(target + "/own/g/b"), "2");
}

INSTANTIATE_TEST_SUITE_P(KernelLookupAndWalk, Confinement, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "KernelLookup" : "ComponentWalk";
                         });

} // namespace
