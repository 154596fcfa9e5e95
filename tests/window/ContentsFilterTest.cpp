// The window's filter over an archive's contents: names searched, paths matched, rows shown.
#include "window/ContentsFilter.h"

#include "tests/support/RunHelpers.h"
#include "tests/window/ContentsTrees.h"

#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::test;

namespace {

struct TRead {
    TTempDir Dir;
    TContents Contents;
    TRead() {
        WriteFile(Dir / "in.pkg", BuildArchive(ContentsTree()).Bytes);
        Contents = TContents::Read(Dir / "in.pkg");
    }
};

// The shown entries in walk order, each matched one marked with a leading '+'.
Lines Shown(const TContents& contents, const TContentsFilter& filter) {
    Lines shown;
    for (std::uint32_t i = 0; i < contents.Count(); ++i) {
        EXPECT_TRUE(filter.Visible(i) || !filter.Matches(i)) << contents.Entry(i).Path;
        if (filter.Visible(i))
            shown.push_back((filter.Matches(i) ? "+" : "") + contents.Entry(i).Path);
    }
    return shown;
}

Lines PathsOf(const TContents& contents, const std::vector<std::uint32_t>& rows) {
    Lines paths;
    for (const std::uint32_t i : rows)
        paths.push_back(contents.Entry(i).Path);
    return paths;
}

// Each holder's shown children are its shown entries in order, each at its row: found here the
// slow way, for every holder.
void ExpectShownChildren(const TContents& contents, const TContentsFilter& filter) {
    for (std::int32_t holder = ContentsRoot; holder < static_cast<std::int32_t>(contents.Count());
         ++holder) {
        std::vector<std::uint32_t> expected;
        for (std::uint32_t i = 0; i < contents.Count(); ++i)
            if (contents.Entry(i).Parent == holder && filter.Visible(i))
                expected.push_back(i);
        const auto children = filter.VisibleChildren(holder);
        EXPECT_EQ(std::vector<std::uint32_t>(children.begin(), children.end()), expected)
            << "shown children of " << holder;
        for (std::uint32_t row = 0; row < expected.size(); ++row)
            EXPECT_EQ(filter.Row(expected[row]), row) << contents.Entry(expected[row]).Path;
    }
}

TEST(ContentsFilter, ShowsWhatMatchesWithTheGroupsAboveIt) {
    struct TCase {
        const char* Text;
        Lines Shown; // walk order; '+' for the entries that match themselves
    };
    const Lines everything = {"+readme.txt",
                              "+data",
                              "+data/a.TXT",
                              "+data/b.bin",
                              "+data/deep",
                              "+data/deep/c.txt",
                              "+data/deep/empty",
                              "+data/odd",
                              "+Папка",
                              "+Папка/Файл.txt",
                              "+Папка/ЁЛКА",
                              "+Папка/Ґ.dat",
                              "+star",
                              "+star/a*b",
                              "+star/aXb",
                              "+star/[x].txt",
                              "+star/x.txt",
                              "+star/q?",
                              "+star/qq",
                              "+star/back\\slash",
                              "+../up",
                              "+g/..",
                              "+dir/inner.txt"};
    const Lines txt = {"+readme.txt",      "data",        "+data/a.TXT",     "data/deep",
                       "+data/deep/c.txt", "Папка",       "+Папка/Файл.txt", "star",
                       "+star/[x].txt",    "+star/x.txt", "+dir/inner.txt"};
    const TCase cases[] = {
        {"", everything},
        // Plain text: in the name, case ignored, Cyrillic too; a group's own name alone.
        {"txt", txt},
        {"TXT", txt},
        {"tXt", txt},
        {"файл", {"Папка", "+Папка/Файл.txt"}},
        {"ФАЙЛ.TXT", {"Папка", "+Папка/Файл.txt"}},
        {"ёлка", {"Папка", "+Папка/ЁЛКА"}},
        {"ґ", {"Папка", "+Папка/Ґ.dat"}},
        {"папка", {"+Папка"}},
        {"deep", {"data", "+data/deep"}},
        {"data", {"+data"}},
        {"inner", {"+dir/inner.txt"}},
        {"dir/in", {"+dir/inner.txt"}},
        {"c.txt", {"data", "data/deep", "+data/deep/c.txt"}},
        {"zzz", {}},
        {"a.tx", {"data", "+data/a.TXT"}},
        // Patterns: the whole path, name by name, case kept; a match brings all below it.
        {"*.txt", {"+readme.txt"}},
        {"**/*.txt",
         {"+readme.txt", "data", "data/deep", "+data/deep/c.txt", "Папка", "+Папка/Файл.txt",
          "star", "+star/[x].txt", "+star/x.txt", "+dir/inner.txt"}},
        {"dat?",
         {"+data", "+data/a.TXT", "+data/b.bin", "+data/deep", "+data/deep/c.txt",
          "+data/deep/empty", "+data/odd"}},
        {"*/deep", {"data", "+data/deep", "+data/deep/c.txt", "+data/deep/empty"}},
        {"**/empty", {"data", "data/deep", "+data/deep/empty"}},
        {"**/odd", {"data", "+data/odd"}},
        {"star/a*b", {"star", "+star/a*b", "+star/aXb"}},
        {"star/a\\*b", {"star", "+star/a*b"}},
        {"star/[x].txt", {"star", "+star/x.txt"}},
        {"star/\\[x].txt", {"star", "+star/[x].txt"}},
        {"star/q?", {"star", "+star/q?", "+star/qq"}},
        {"star/q\\?", {"star", "+star/q?"}},
        {"star/back\\\\*", {"star", "+star/back\\slash"}},
        {"П*/*", {"Папка", "+Папка/Файл.txt", "+Папка/ЁЛКА", "+Папка/Ґ.dat"}},
        {"п*/*", {}},
        {"*/inner.txt", {"+dir/inner.txt"}}, // a name holding '/' is two levels
        {"[.][.]/*", {"+../up"}},
        {"[ab", {}}, // never closed: an ordinary '[' that no name holds
        {"**", everything},
    };
    TRead read;
    TContentsFilter filter(read.Contents);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        filter.SetFilter(c.Text);
        EXPECT_EQ(filter.Text(), c.Text);
        EXPECT_EQ(Shown(read.Contents, filter), c.Shown);
        EXPECT_EQ(filter.VisibleCount(), c.Shown.size());
        ExpectShownChildren(read.Contents, filter);
        // With every group open the rows are the shown entries, in walk order.
        Lines rows = c.Shown;
        for (std::string& row : rows)
            if (row.starts_with('+'))
                row.erase(0, 1);
        EXPECT_EQ(
            PathsOf(read.Contents, filter.Rows(std::vector<bool>(read.Contents.Count(), true))),
            rows);
    }
}

// The rows of a flat list: a group's shown entries below it while it is open, none of a closed
// one's (open ones inside it included).
TEST(ContentsFilter, RowsFollowTheOpenGroups) {
    struct TCase {
        const char* Text;
        Lines Open;
        Lines Rows;
    };
    const Lines top = {"readme.txt", "data", "Папка", "star", "../up", "g/..", "dir/inner.txt"};
    const TCase cases[] = {
        {"", {}, top},
        {"", {"data/deep"}, top},
        {"",
         {"data"},
         {"readme.txt", "data", "data/a.TXT", "data/b.bin", "data/deep", "data/odd", "Папка",
          "star", "../up", "g/..", "dir/inner.txt"}},
        {"",
         {"data", "data/deep", "star"},
         {"readme.txt",
          "data",
          "data/a.TXT",
          "data/b.bin",
          "data/deep",
          "data/deep/c.txt",
          "data/deep/empty",
          "data/odd",
          "Папка",
          "star",
          "star/a*b",
          "star/aXb",
          "star/[x].txt",
          "star/x.txt",
          "star/q?",
          "star/qq",
          "star/back\\slash",
          "../up",
          "g/..",
          "dir/inner.txt"}},
        {"**/*.txt", {}, {"readme.txt", "data", "Папка", "star", "dir/inner.txt"}},
        {"**/*.txt",
         {"data", "data/deep"},
         {"readme.txt", "data", "data/deep", "data/deep/c.txt", "Папка", "star", "dir/inner.txt"}},
        {"c.txt", {"data/deep"}, {"data"}},
        {"zzz", {"data", "star"}, {}},
    };
    TRead read;
    TContentsFilter filter(read.Contents);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " with " + testing::PrintToString(c.Open));
        filter.SetFilter(c.Text);
        std::vector<bool> open(read.Contents.Count(), false);
        for (const std::string& path : c.Open)
            open[static_cast<std::size_t>(IndexOf(read.Contents, path))] = true;
        EXPECT_EQ(PathsOf(read.Contents, filter.Rows(open)), c.Rows);
    }
    // A list shorter than the entries leaves the rest closed.
    filter.SetFilter("");
    EXPECT_EQ(PathsOf(read.Contents, filter.Rows({false, true})),
              (Lines{"readme.txt", "data", "data/a.TXT", "data/b.bin", "data/deep", "data/odd",
                     "Папка", "star", "../up", "g/..", "dir/inner.txt"}));
}

// Filters one after another: each is applied afresh, nothing left of the one before.
TEST(ContentsFilter, EachTextReplacesTheOneBefore) {
    TRead read;
    TContentsFilter filter(read.Contents);
    EXPECT_EQ(Shown(read.Contents, filter).size(), read.Contents.Count()); // everything at first
    filter.SetFilter("**/c.txt");
    filter.SetFilter("Ґ");
    EXPECT_EQ(Shown(read.Contents, filter), (Lines{"Папка", "+Папка/Ґ.dat"}));
    ExpectShownChildren(read.Contents, filter);
    filter.SetFilter("");
    EXPECT_EQ(Shown(read.Contents, filter).size(), read.Contents.Count());
    ExpectShownChildren(read.Contents, filter);
}

// An archive read only in part is filtered as far as it was read.
TEST(ContentsFilter, WorksOnWhatWasReadBeforeAnError) {
    TTempDir dir;
    TArchive archive = BuildArchive(
        Group("", {Group("sub", {Stored("a.txt", "a"), Group("cut", {Stored("b.txt", "b")})}),
                   Stored("c.txt", "c")}));
    archive.Bytes.resize(archive.Places["sub/cut"].DataAt + 5);
    WriteFile(dir / "in.pkg", archive.Bytes);
    const TContents contents = TContents::Read(dir / "in.pkg");
    ASSERT_NE(contents.ErrorText(), "");
    TContentsFilter filter(contents);
    filter.SetFilter("**/*.txt");
    EXPECT_EQ(Shown(contents, filter), (Lines{"sub", "+sub/a.txt"}));
    filter.SetFilter("CUT");
    EXPECT_EQ(Shown(contents, filter), (Lines{"sub", "+sub/cut"}));
    ExpectShownChildren(contents, filter);
}

} // namespace
