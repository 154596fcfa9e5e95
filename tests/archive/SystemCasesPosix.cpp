// The POSIX rows of the archive tests' tables.
//
// The rows only a POSIX system gives: symbolic links, permission bits, and names whose '\'
// and control characters are plain characters.
#include "tests/archive/SystemCases.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane::test {

using namespace fixtures;

std::vector<TStandingCase> SystemStandingCases() {
    return {
        {"a link to a file elsewhere",
         [](const std::string& at) {
             // The target sits next to the link under its own name, so the check can read it
             // without going through the link.
             WriteFile(at + ".target", ToBytes("target"));
             ASSERT_EQ(::symlink((at + ".target").c_str(), at.c_str()), 0);
         },
         [](const std::string& at) {
             // is_symlink looks at the entry itself, so a run that put a regular file in the
             // link's place fails here, while a run that wrote through the link leaves the link
             // standing and is caught by the target's content.
             EXPECT_TRUE(std::filesystem::is_symlink(at));
             EXPECT_EQ(Slurp(at + ".target"), "target");
         }},
        {"a dangling link",
         [](const std::string& at) { ASSERT_EQ(::symlink("nowhere", at.c_str()), 0); },
         [](const std::string& at) {
             // The link's text is relative, so it resolves against the link's own folder, which is
             // where the next check looks for "nowhere".
             EXPECT_TRUE(std::filesystem::is_symlink(at));
             // Nothing was written through it.
             EXPECT_FALSE(Exists(std::filesystem::path(at).parent_path() / "nowhere"));
         }},
    };
}

std::vector<THostileCase> SystemHostileCases() {
    return {
        {"backslash is a plain character here",
         [] { return BuildArchive(Group("", {Stored("a\\b.txt", "1")})).Bytes; }, std::nullopt,
         [](const std::string& out) { EXPECT_EQ(ListDir(out), Lines{"a\\b.txt"}); }},
        {"control characters",
         [] { return BuildArchive(Group("", {Stored("\x01\x1b[31mred\x7f", "1")})).Bytes; },
         std::nullopt,
         [](const std::string& out) { EXPECT_EQ(ListDir(out), Lines{"\x01\x1b[31mred\x7f"}); }},
    };
}

void ExpectSparse(const std::string& path, std::uint64_t size) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), size) << path;
    // st_blocks counts units of 512 bytes, so fewer than 2048 of them may be allocated. A file
    // below 1 MiB passes even when fully allocated, so `size` must be well above that for the
    // check to mean anything.
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << path << ": the zero tail must take no disk";
}

std::vector<TAppearsCase> SystemAppearsCases() {
    return {// The replacement keeps the permissions of the file it replaces, whenever that
            // file came.
            TAppearsCase{"private_file",
                         [](const TTempDir&, const std::string& at) {
                             // The chmod after the write sets exactly 0600 whatever the umask
                             // gave. The owner may still write, so this row expects a replacement,
                             // not an error.
                             WriteFile(at, ToBytes("old"));
                             ::chmod(at.c_str(), 0600);
                         },
                         std::nullopt,
                         [](const std::string& at) {
                             EXPECT_EQ(Slurp(at), "new");
                             struct stat st {};
                             ASSERT_EQ(::stat(at.c_str(), &st), 0);
                             // The mask drops the file type bits: a regular file's 0100600 becomes
                             // 0600.
                             EXPECT_EQ(st.st_mode & 0777, 0600u);
                         }}};
}

} // namespace dorvane::test
