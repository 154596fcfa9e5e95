#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/RangeCopy.h"
#include "platform/RunError.h"
#include "tests/fixtures/ZlBuilder.h"
#include "tests/support/RunHelpers.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using dorvane::test::ErrorOf;
using dorvane::test::Exists;
using dorvane::test::ListDir;
using dorvane::test::TTempDir;

namespace {

TEST(InputFile, StrictReadsFailAtTheEndTolerantReadsReturnWhatThereIs) {
    TTempDir dir;
    WriteFile(dir / "in", ToBytes("\x01\x02\x03\x04\x05\x06"));
    TInputFile in(dir / "in");
    EXPECT_EQ(in.ReadWord(), 0x04030201u);
    std::uint32_t word = 7;
    EXPECT_FALSE(in.ReadWordTolerant(word)); // two bytes left
    EXPECT_EQ(word, 0u);

    in.Seek(4);
    EXPECT_EQ(ErrorOf([&] { in.ReadWord(); }), "Read beyond end of file");
    in.Seek(100); // past the end: the seek itself succeeds
    std::uint8_t buf[8];
    EXPECT_EQ(in.ReadTolerant(buf, 8), 0u);
    EXPECT_EQ(ErrorOf([&] { in.Seek(0x80000000u); }), "I/O error 22");
}

TEST(InputFile, LargeAndBufferedReadsAgree) {
    TTempDir dir;
    TBytes data = NoiseData(3 * TInputFile::BufferSize + 17);
    WriteFile(dir / "in", data);
    TInputFile in(dir / "in");
    in.Seek(5);
    TBytes big(TInputFile::BufferSize * 2);
    ASSERT_EQ(in.ReadTolerant(big.data(), big.size()), big.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), data.begin() + 5));
    TBytes rest(2 * TInputFile::BufferSize);
    std::size_t left = data.size() - 5 - big.size();
    ASSERT_EQ(in.ReadTolerant(rest.data(), rest.size()), left);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + static_cast<long>(left),
                           data.begin() + 5 + static_cast<long>(big.size())));
}

// Reads jump about and run on from one another, as the walk's do: within the buffer, just past
// its end, a page away, backwards, across the file's end. Each must give the file's bytes.
TEST(InputFile, ReadsAnywhereGiveTheFileBytes) {
    TTempDir dir;
    const TBytes data = NoiseData(3 * TInputFile::BufferSize + 1000, 5);
    WriteFile(dir / "in", data);
    TInputFile in(dir / "in");
    const std::size_t page = TInputFile::PageSize, buffer = TInputFile::BufferSize;
    struct TRead {
        std::uint64_t At;
        std::size_t Count;
    };
    const TRead reads[] = {
        {0, 12},
        {12, 300},
        {buffer - 8, 16},
        {buffer + 8, 4},
        {5 * page, 10},
        {5 * page + 10, 3 * page},
        {8 * page + page, 1},
        {8 * page + 2 * page + 1, page},
        {100, 100},
        {2 * buffer + 3, buffer - 1},
        {3 * buffer - 2, buffer},
        {data.size() - 3, 10},
        {7, buffer},
        {0, 1},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::to_string(r.At) + "+" + std::to_string(r.Count));
        in.Seek(static_cast<std::uint32_t>(r.At));
        TBytes got(r.Count);
        const std::size_t expected = std::min<std::size_t>(r.Count, data.size() - r.At);
        ASSERT_EQ(in.ReadTolerant(got.data(), got.size()), expected);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(expected),
                               data.begin() + static_cast<long>(r.At)));
        EXPECT_EQ(in.Position(), r.At + expected);
    }
}

TEST(InputFile, OpenErrorsUseTheSystemTexts) {
    TTempDir dir;
    EXPECT_EQ(ErrorOf([&] { TInputFile f(dir / "missing.pkg"); }), "File not found");
    EXPECT_EQ(ErrorOf([&] { TInputFile f(dir / "no/missing.pkg"); }), "Invalid filename");
    EXPECT_EQ(ErrorOf([&] { TInputFile f(dir.Path()); }), "File access denied");
    EXPECT_EQ(ErrorOf([&] { TInputFile f(""); }), "Invalid filename");
    EXPECT_EQ(ErrorOf([&] { TInputFile f(dir / std::string(260, 'a')); }), "Invalid filename");
}

TEST(OutputFile, NewFileHasNoNameUntilCommitted) {
    TTempDir dir;
    {
        TOutputFile out(dir / "new.bin");
        out.Write("abc", 3);
        EXPECT_TRUE(ListDir(dir.Path()).empty()); // nothing under any name while written
    }                                             // failed: never committed
    EXPECT_TRUE(ListDir(dir.Path()).empty());

    TOutputFile out(dir / "new.bin");
    out.Write("abc", 3);
    out.Commit(3);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"new.bin"});
    EXPECT_EQ(ReadFile(dir / "new.bin"), ToBytes("abc"));
}

TEST(OutputFile, ReplacedFileSurvivesUntilCommitAndKeepsItsMode) {
    TTempDir dir;
    WriteFile(dir / "old.bin", ToBytes("previous"));
    ::chmod((dir / "old.bin").c_str(), 0640);
    {
        TOutputFile out(dir / "old.bin");
        out.Write("new!", 4);
        EXPECT_EQ(ReadFile(dir / "old.bin"), ToBytes("previous"));
    } // failed: never committed
    EXPECT_EQ(ReadFile(dir / "old.bin"), ToBytes("previous"));
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"old.bin"});

    TOutputFile out(dir / "old.bin");
    out.Write("new!", 4);
    out.Commit(4);
    EXPECT_EQ(ReadFile(dir / "old.bin"), ToBytes("new!"));
    struct stat st {};
    ::stat((dir / "old.bin").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"old.bin"});
}

TEST(OutputFile, CommitExtendsWithASparseZeroTail) {
    TTempDir dir;
    constexpr std::uint64_t size = 1ull << 30;
    TOutputFile out(dir / "sparse.bin");
    out.Write("xy", 2);
    out.Commit(size);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "sparse.bin").c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), size);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, 1u << 20); // no disk taken
}

TEST(OutputFile, RefusesTargetsThatMustNotBeReplaced) {
    TTempDir dir;
    WriteFile(dir / "ro.bin", ToBytes("keep"));
    ::chmod((dir / "ro.bin").c_str(), 0444);
    ::mkdir((dir / "folder").c_str(), 0777);
    const std::pair<std::string, std::string> cases[] = {
        {dir / "ro.bin", "File access denied"}, // even for root
        {dir / "folder", "File access denied"}, {dir / "missing/x.bin", "Invalid filename"},
        {dir / "ro.bin/x", "Invalid filename"}, {dir.Path() + "/", "File access denied"},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(ErrorOf([&] { TOutputFile out(path); }), text) << path;
    EXPECT_EQ(ReadFile(dir / "ro.bin"), ToBytes("keep"));
}

TEST(OutputFile, PathLimitIs259Characters) {
    TTempDir dir;
    std::string base = dir.Path();
    // Folders of up to 200 bytes each bring the path to exactly 259 characters.
    std::string folder = base + "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    std::string at259 = folder + "/" + std::string(259 - folder.size() - 1, 'f');
    ASSERT_EQ(at259.size(), 259u);
    EXPECT_EQ(ErrorOf([&] {
                  TOutputFile out(at259);
                  out.Commit(0);
              }),
              "");
    EXPECT_EQ(ErrorOf([&] { TOutputFile out(at259 + "g"); }), "Invalid filename");
    // Characters, not bytes: 259 two-byte characters are still within the limit.
    EXPECT_EQ(ErrorOf([&] { TInputFile in(folder + "/" + "Я"); }), "File not found");
}

TEST(OutputFile, CopyRangeTakesWhatTheInputHolds) {
    TTempDir dir;
    TBytes data = NoiseData(2 * TInputFile::BufferSize + 100);
    WriteFile(dir / "in", data);
    for (std::uint64_t count : {std::uint64_t(10), std::uint64_t(TInputFile::BufferSize + 3),
                                std::uint64_t(data.size() + 1000)}) {
        TInputFile in(dir / "in");
        in.Seek(7);
        TOutputFile out(dir / "out");
        std::uint64_t copied = CopyRange(in, count, out);
        out.Commit(copied);
        std::uint64_t expected = std::min<std::uint64_t>(count, data.size() - 7);
        EXPECT_EQ(copied, expected);
        EXPECT_EQ(ReadFile(dir / "out"),
                  TBytes(data.begin() + 7, data.begin() + 7 + static_cast<long>(expected)));
        EXPECT_EQ(in.Position(), 7 + expected);
    }
}

} // namespace

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Runs `body` in a child process as an ordinary user (when the tests run as root), so that
// permissions apply; returns the child's report.
std::string AsOrdinaryUser(const std::function<std::string()>& body) {
    return dorvane::test::InChild([&body]() -> std::string {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "cannot become an ordinary user";
        return body();
    });
}

} // namespace

TEST(OutputFile, PermissionBitsOfNewAndReplacedFiles) {
    TTempDir dir;
    const mode_t oldMask = ::umask(027);
    struct {
        const char* Name;
        std::optional<mode_t> Old; // none: a new file
        mode_t Expected;
    } const cases[] = {
        {"new file: 0666 less the umask", std::nullopt, 0640},
        {"replacement keeps the old bits", 0604, 0604},
        {"set-user-ID, set-group-ID and sticky are dropped", 07755, 0755},
        {"set-user-ID alone", 04711, 0711},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "f";
        std::filesystem::remove(path);
        if (c.Old) {
            WriteFile(path, ToBytes("old"));
            ASSERT_EQ(::chmod(path.c_str(), *c.Old), 0);
        }
        TOutputFile out(path);
        out.Write("new", 3);
        out.Commit(3);
        EXPECT_EQ(ModeOf(path), c.Expected) << c.Name;
        EXPECT_EQ(dorvane::test::Slurp(path), "new") << c.Name;
    }
    ::umask(oldMask);
}

TEST(OutputFile, FolderThatTakesNoNewFileGetsItsFileRewrittenInPlace) {
    TTempDir dir;
    const std::string folder = dir / "shared";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0); // the user may not add files here
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    WriteFile(folder + "/mine", ToBytes("old content, longer"));
    WriteFile(folder + "/theirs", ToBytes("keep"));
    // A file with a second name elsewhere: rewriting it would change that one too.
    WriteFile(dir / "elsewhere", ToBytes("linked"));
    ASSERT_EQ(::link((dir / "elsewhere").c_str(), (folder + "/linked").c_str()), 0);
    ::chmod((dir / "elsewhere").c_str(), 0666);
    ::chmod((folder + "/mine").c_str(), 0666);
    ::chmod((folder + "/theirs").c_str(), 0644);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((folder + "/mine").c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown((folder + "/linked").c_str(), 65534, 65534), 0);
    } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    }
    struct stat before {};
    ::stat((folder + "/mine").c_str(), &before);

    const std::string result = AsOrdinaryUser([&] {
        std::string report;
        report += ErrorOf([&] {
            TOutputFile out(folder + "/mine");
            out.Write("new", 3);
            out.Commit(3);
        });
        report += "|" + ErrorOf([&] { TOutputFile out(folder + "/theirs"); });
        report += "|" + ErrorOf([&] { TOutputFile out(folder + "/added"); });
        report += "|" + ErrorOf([&] { TOutputFile out(folder + "/linked"); });
        return report;
    });
    if (::geteuid() != 0)
        ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(result, "|File access denied|File access denied|File access denied");
    EXPECT_EQ(dorvane::test::Slurp(dir / "elsewhere"), "linked");
    EXPECT_EQ(dorvane::test::Slurp(folder + "/mine"), "new");
    struct stat after {};
    ::stat((folder + "/mine").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, rewritten
    EXPECT_EQ(dorvane::test::Slurp(folder + "/theirs"), "keep");
    EXPECT_EQ(ListDir(folder), (std::vector<std::string>{"linked", "mine", "theirs"}));
}
