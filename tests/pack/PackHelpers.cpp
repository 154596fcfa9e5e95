// What the packing tests share: folders read back, unpacking, repacking runs.
#include "tests/pack/PackHelpers.h"

#include "tests/support/RunHelpers.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <zlib.h>

namespace dorvane::test {

std::optional<std::uint32_t> WordAt(const fixtures::TBytes& bytes, std::size_t at) {
    // The first test keeps the subtraction from wrapping when `at` lies past the end. `at` equal
    // to the size leaves 0 bytes and gives none too.
    if (at > bytes.size() || bytes.size() - at < 4)
        return std::nullopt;
    // Lowest byte first: 78 56 34 12 reads as 0x12345678. Each byte is widened before its shift,
    // so the top one cannot reach a sign bit.
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::optional<fixtures::TBytes> ZlibInflate(const fixtures::TBytes& bytes, std::size_t from,
                                            std::size_t size) {
    if (from > bytes.size())
        return std::nullopt;
    // One byte of room more than expected, so that a longer stream shows.
    fixtures::TBytes out(size + 1);
    // Both lengths go in and come out of uncompress2: the room becomes the bytes written, the
    // input on offer becomes the bytes read.
    uLongf produced = static_cast<uLongf>(out.size());
    uLong consumed = static_cast<uLong>(bytes.size() - from);
    const uLong given = consumed;
    // A stream one byte too long still returns Z_OK and is caught by `produced`; a longer one runs
    // out of room. Bytes left after the stream's end show as `consumed` below `given`.
    if (::uncompress2(out.data(), &produced, bytes.data() + from, &consumed) != Z_OK ||
        produced != size || consumed != given)
        return std::nullopt;
    out.resize(size);
    return out;
}

TFiles FilesBelow(const std::string& root) {
    namespace stdfs = std::filesystem;
    TFiles files;
    // The entry's own status is asked for, so a link to a file is not taken for one, and the
    // iterator by default does not enter linked folders.
    for (auto it = stdfs::recursive_directory_iterator(PathOf(root));
         it != stdfs::recursive_directory_iterator(); ++it)
        if (it->symlink_status().type() == stdfs::file_type::regular)
            files[Utf8Of(stdfs::relative(it->path(), PathOf(root)).generic_u8string())] =
                fixtures::ReadFile(Utf8Of(it->path()));
    return files;
}

std::string Unpack(const std::string& archive, const std::string& dest) {
    TFakeOps ops;
    return RunArchiveFile(ops, archive, dest).Error.value_or("");
}

TRepackRun Repack(TFakeOps& ops, const std::string& archive, const std::string& dir,
                  const std::string& out, TFileSystem& fs, int level, bool addNew) {
    TArchiveRepacker repacker(ops, fs);
    TRepackRun run;
    const THangGuard guard("the repacking");
    run.Failure = RunGuardedFailure([&] { repacker.Repack(archive, dir, out, level, addNew); });
    // Taken whether or not the run failed, so a test can look at the tally and notes beside the
    // failure.
    run.Tally = repacker.Tally();
    run.Notes = repacker.Notes();
    return run;
}

TRepackRun Repack(const std::string& archive, const std::string& dir, const std::string& out) {
    TFakeOps ops;
    return Repack(ops, archive, dir, out);
}

void Decorate(fixtures::TArchive& archive) {
    using namespace fixtures;
    fixtures::TBytes& bytes = archive.Bytes;
    // Raised before each use, names included, so no two marks in an archive are alike; the first
    // one written is 0x5EED0001.
    std::uint32_t mark = 0x5EED0000;
    for (const auto& [path, place] : archive.Places) {
        // A place with RecordAt 0 has no record to mark and is treated as a group below.
        if (place.RecordAt != 0) {
            for (std::size_t at : {0, 138, 142, 146, 154})
                PutWord(bytes, place.RecordAt + at, ++mark);
            // 12 letters and a ten-digit number make 22 bytes, well within the 63 cleared for the
            // field; the rest stays zero.
            const std::string second = "second name " + std::to_string(++mark);
            const auto field = bytes.begin() + static_cast<std::ptrdiff_t>(place.RecordAt + 71);
            std::fill(field, field + 63, 0);
            std::copy(second.begin(), second.end(), field);
        }
        const std::uint32_t kind =
            place.RecordAt == 0 ? GroupKind : WordAt(bytes, place.RecordAt + RecKind).value();
        if (place.DataAt == 0)
            continue; // no block of its own
        PutWord(bytes, place.DataAt, ++mark);
        if (kind == GroupKind)
            PutWord(bytes, place.DataAt + 8, ++mark);
    }
}

// Checks that `out` is `archive` with only the size and data position of each changed item's
// record rewritten, followed by exactly the changed items' new blocks in the order given (the
// walk's): the old block's skipped word, then the bytes, or one "ZL02" chunk per 64 KiB.
void ExpectChunkStream(const fixtures::TBytes& bytes, std::size_t& end,
                       const fixtures::TBytes& content) {
    using namespace fixtures;
    // Content of 65537 bytes takes two rounds, of 65536 and 1. Empty content takes none and leaves
    // `end` where it was.
    for (std::size_t done = 0; done < content.size();) {
        const std::size_t piece = std::min(ChunkBytes, content.size() - done);
        const std::optional<std::uint32_t> length = WordAt(bytes, end);
        // A failed ASSERT leaves only this function, so callers have to ask HasFatalFailure before
        // they rely on `end`.
        ASSERT_TRUE(length.has_value()) << "no chunk for the content from " << done;
        // The tag and the size word take 8 bytes; a shorter chunk would make the reads below run
        // past it.
        ASSERT_GE(*length, 8u);
        ASSERT_LE(end + 4 + *length, bytes.size());
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(end + 4);
        const TBytes chunk(from, from + *length);
        EXPECT_EQ(std::string(chunk.begin(), chunk.begin() + 4), "ZL02");
        EXPECT_EQ(WordAt(chunk, 4), piece) << "the chunk for the content from " << done;
        const auto part = content.begin() + static_cast<std::ptrdiff_t>(done);
        EXPECT_EQ(ZlibInflate(chunk, 8, piece),
                  TBytes(part, part + static_cast<std::ptrdiff_t>(piece)))
            << "the chunk for the content from " << done;
        // The length word does not count its own 4 bytes.
        end += 4 + *length;
        done += piece;
    }
}

// `offsets` gets the new blocks' positions.
void ExpectPatchedCopy(const fixtures::TArchive& archive, const fixtures::TBytes& out,
                       const std::vector<TChange>& changes, std::vector<std::uint32_t>* offsets) {
    using namespace fixtures;
    // Patched change by change below, then compared with the start of `out`, so any other byte
    // that differs shows.
    TBytes expected = archive.Bytes;
    std::size_t end = archive.Bytes.size();
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.DiskPath);
        const TBytes& content = change.Content;
        const std::size_t record = archive.Places.at(change.ArchivePath).RecordAt;
        // Kind and old offset come from the original archive, since `out` is what is being tested.
        // An unknown path or a record out of range throws here.
        const std::uint32_t kind = WordAt(archive.Bytes, record + RecKind).value();
        const std::uint32_t oldOffset = WordAt(archive.Bytes, record + RecOffset).value();
        EXPECT_EQ(WordAt(out, record + RecSize), content.size());
        EXPECT_EQ(WordAt(out, record + RecOffset), end);
        PutWord(expected, record + RecSize, static_cast<std::uint32_t>(content.size()));
        // `end` is still the block's start here. With an archive of 1000 bytes and a stored change
        // of 10, the offset is 1000, the content starts at 1004 and the next block at 1014.
        PutWord(expected, record + RecOffset, static_cast<std::uint32_t>(end));
        if (offsets)
            offsets->push_back(static_cast<std::uint32_t>(end));
        EXPECT_EQ(WordAt(out, end), WordAt(archive.Bytes, oldOffset)) << "the skipped word";
        end += 4;
        if (kind == StoredKind) {
            ASSERT_GE(out.size(), end + content.size());
            EXPECT_TRUE(std::equal(content.begin(), content.end(),
                                   out.begin() + static_cast<std::ptrdiff_t>(end)));
            end += content.size();
            continue;
        }
        ExpectChunkStream(out, end, content);
        // After a broken chunk `end` is no longer a block's boundary, and every later check would
        // fail for that reason alone.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_EQ(out.size(), end) << "the copy ends after the new blocks";
    // std::mismatch gets no end for `out`, so `out` must be at least as long as `expected`.
    ASSERT_GE(out.size(), expected.size());
    const auto diff = std::mismatch(expected.begin(), expected.end(), out.begin());
    EXPECT_TRUE(diff.first == expected.end())
        << "the copy differs from the archive at " << (diff.first - expected.begin());
}

// Only the input is written; a caller that wants something standing at the output puts it there,
// as SystemZlRefusals does with its link.
std::string PlainZlInput(const TTempDir& dir) {
    fixtures::WriteFile(dir / "in", fixtures::TextData(5000, 1));
    return dir / "out/file.zl";
}

} // namespace dorvane::test
