// Fuzz target: a repacking run and its round trips.
//
// A repacking run on the fuzzer's bytes: the archive is unpacked (whatever error), put back as it
// was, then its files are changed as the bytes decide and put back again. Checks that the archive
// read stays as it was, that only the copy may appear and only when the run went through, and,
// where the archive unpacked cleanly, that an unchanged folder gives the archive byte for byte and
// a changed one a copy that unpacks to the files put back, and to the files added, when adding,
// and to every other file as before.
#include "archive/PkgUnpacker.h"
#include "fuzz/FuzzSupport.h"
#include "pack/ArchiveRepacker.h"
#include "platform/RunError.h"
#include "run/RunGuard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace dorvane;
namespace fs = std::filesystem;

namespace {

// Never raw and never stopped, so that the folder holds what unpacking gives; keeps the log.
class TRepackOps : public TWindowOps {
public:
    void Log(const std::string& line) override { Lines.push_back(line); }
    bool ShowAddr() override { return false; }
    void SetStatusText(const std::string&) override {}
    void SetProgressMax(std::uint32_t) override {}
    void SetProgressPos(std::uint32_t) override {}
    bool RawCopy() override { return false; }
    void PumpEvents() override {}
    bool Stopped() override { return false; }

    std::vector<std::string> Lines;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "RepackFuzz: %s\n", what.c_str());
    std::abort();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The plain files below `folder`, relative and sorted; links are not followed.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            files.push_back(fs::relative(it->path(), folder, ec).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Only a run's own error may end it: anything else escaping the repacker is a fault.
std::optional<std::string> Guarded(const std::function<void()>& run) {
    return RunGuarded([&] {
        try {
            run();
        } catch (const RunError&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            Fail(std::string("not a run's error: ") + e.what());
        }
    });
}

// Deterministic choices drawn from the input's bytes.
class TChoices {
public:
    TChoices(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            State = (State ^ data[i]) * 0x100000001B3ull;
        State |= 1;
    }
    std::uint64_t Next() {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return State;
    }

private:
    std::uint64_t State = 0xCBF29CE484222325ull;
};

// What a repacking's note says of the file it names, for every note the repacker gives.
enum class TNote {
    SharedRecord, // its content is lost: another path's, of the same record, was packed
    NotPacked,    // not packed: its record is read as something else too, or it is another's
    NothingLost,  // no file of the archive's left out, or one packed that another path shares
    Unknown,
};

TNote KindOf(const std::string& text) {
    if (text.starts_with(PackText::SharedRecord))
        return TNote::SharedRecord;
    if (text == PackText::CatalogueOverlap || text == PackText::DataOverlap ||
        text == PackText::DataPastEnd || text == PackText::ForeignLink ||
        text == PackText::NameTooLong || text == PackText::NameNotAnsi ||
        text == PackText::NameNotKept || text == PackText::CatalogueFull ||
        text == PackText::NameClash || text == PackText::FolderShared ||
        text == PackText::GroupLinkOverlap)
        return TNote::NotPacked;
    // A folder that cannot be read comes with the system's error text first.
    if (text == PackText::NotInArchive || text == PackText::LinkNotFollowed ||
        text == PackText::NotPlainFile || text == PackText::SharedItem ||
        text.ends_with(std::string(" ") + PackText::NotRead))
        return TNote::NothingLost;
    return TNote::Unknown;
}

constexpr std::uintmax_t MaxChanged = 1u << 20, MaxFolder = 256u << 20;

// Changes some files of `dir` and returns those whose bytes differ now.
std::set<std::string> ChangeFiles(const std::string& dir, TChoices& choose,
                                  const std::uint8_t* data, std::size_t size) {
    std::set<std::string> changed;
    for (const std::string& relative : FilesBelow(dir)) {
        const std::string path = dir + "/" + relative;
        // A large item (sparse, cut short) is left as it is: packing it would only take time.
        std::error_code ec;
        if (fs::file_size(path, ec) > MaxChanged || ec)
            continue;
        const std::string old = ReadAll(path);
        std::string now = old;
        const std::uint64_t pick = choose.Next();
        switch (pick % 7) {
        case 0:
        case 1:
            break; // left as it is
        case 2:
            now.push_back(static_cast<char>(pick >> 8));
            break;
        case 3:
            now.resize(now.size() / 2);
            break;
        case 4: // other bytes of the same length
            for (char& c : now)
                c = static_cast<char>(c ^ 0x5A);
            break;
        case 5: { // a piece of the input
            const std::size_t from = size == 0 ? 0 : (pick >> 8) % size;
            now.assign(reinterpret_cast<const char*>(data) + from,
                       std::min<std::size_t>(size - from, (pick >> 24) % 300));
            break;
        }
        case 6: // more than one chunk
            now.append(70000 + (pick >> 8) % 70000, static_cast<char>(pick >> 40));
            break;
        }
        if (now != old) {
            WriteAll(path, now);
            changed.insert(relative);
        }
    }
    return changed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::TScratch scratch;
    const std::string root = scratch.Path();
    const std::string in = root + "/in.pkg", dir = root + "/dir";
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::WriteBytes(in, data, size);
    TChoices choose(data, size);
    const int level = static_cast<int>(choose.Next() % 13);

    TRepackOps unpackOps;
    TPkgUnpacker unpacker(unpackOps);
    const bool clean = !RunGuarded([&] { unpacker.UnpackPkg(in, dir); });
    fuzz::ExpectOnly(root, {"in.pkg", "dir"});
    // Items declared near 2 GiB unpack as sparse files in no time, but comparing them takes
    // seconds: a folder that large is left to the archive's own fuzz target.
    std::uintmax_t total = 0;
    for (const std::string& relative : FilesBelow(dir)) {
        std::error_code ec;
        total += fs::file_size(dir + "/" + relative, ec);
    }
    if (total > MaxFolder)
        return 0;

    // Nothing changed: nothing put back, and where the archive unpacked cleanly, nothing else
    // found in the folder and the archive itself written.
    {
        TRepackOps ops;
        TArchiveRepacker repacker(ops);
        const auto error = Guarded([&] { repacker.Repack(in, dir, root + "/same.pkg", level); });
        if (error) {
            fuzz::ExpectOnly(root, {"in.pkg", "dir"});
            if (clean)
                Fail("an archive that unpacked cleanly not repacked: " + *error);
        } else {
            fuzz::ExpectOnly(root, {"in.pkg", "dir", "same.pkg"});
            if (clean &&
                (!ops.Lines.empty() || !repacker.Notes().empty() || repacker.Tally().Files != 0))
                Fail("an unchanged folder put something back or found strays");
            if (clean && ReadAll(root + "/same.pkg") != input)
                Fail("an unchanged folder gave another archive");
            std::error_code ec;
            fs::remove(root + "/same.pkg", ec);
        }
    }

    // What each file unpacked to, before any is changed: the copy must keep the others so. A
    // large one (left unchanged) is known by its size alone, to keep memory small.
    std::map<std::string, std::string> before;
    std::map<std::string, std::uintmax_t> beforeSizes;
    if (clean)
        for (const std::string& relative : FilesBelow(dir)) {
            std::error_code ec;
            const std::uintmax_t length = fs::file_size(dir + "/" + relative, ec);
            beforeSizes[relative] = length;
            if (length <= MaxChanged)
                before[relative] = ReadAll(dir + "/" + relative);
        }
    const std::set<std::string> changed = ChangeFiles(dir, choose, data, size);
    // Sometimes a file the archive does not name, or a link in place of one it does.
    const std::uint64_t extra = choose.Next();
    std::error_code ec;
    std::string linked;
    if (const auto files = FilesBelow(dir); !files.empty() && extra % 5 == 0) {
        linked = files[(extra >> 8) % files.size()];
        if (changed.contains(linked))
            linked.clear();
        else {
            fs::remove(dir + "/" + linked, ec);
            fs::create_symlink(in, dir + "/" + linked, ec);
        }
    }

    // Then files the archive does not name (never the link): added when adding, else only told.
    const bool add = (extra >> 16) % 2 == 0;
    std::vector<std::string> strays;
    if (fs::is_directory(dir, ec) && !fs::exists(dir + "/not-in-the-archive.bin", ec) &&
        extra % 4 == 0) {
        WriteAll(dir + "/not-in-the-archive.bin", "stray");
        strays.push_back("not-in-the-archive.bin");
    }
    if (add && fs::is_directory(dir, ec) && !fs::exists(dir + "/added-dir", ec) &&
        fs::create_directories(dir + "/added-dir/sub", ec)) {
        WriteAll(dir + "/added-dir/sub/new.bin", input.substr(0, (extra >> 24) % 140000));
        strays.push_back("added-dir/sub/new.bin");
    }
    TRepackOps ops;
    TArchiveRepacker repacker(ops);
    const std::string out = root + "/out.pkg";
    const auto error = Guarded([&] { repacker.Repack(in, dir, out, level, add); });
    if (ReadAll(in) != input)
        Fail("the archive read was changed");
    if (error) {
        fuzz::ExpectOnly(root, {"in.pkg", "dir"});
        return 0;
    }
    fuzz::ExpectOnly(root, {"in.pkg", "dir", "out.pkg"});
    if (!clean)
        return 0;

    // Two paths of one record keep one content: the note tells which. A file whose record the
    // catalogue or another item's data reads as something else too is not put back.
    std::set<std::string> shared, overlapping;
    for (const TRunNote& note : repacker.Notes())
        switch (KindOf(note.Text)) {
        case TNote::SharedRecord:
            shared.insert(note.Path);
            break;
        case TNote::NotPacked:
            overlapping.insert(note.Path);
            break;
        case TNote::NothingLost:
            break;
        case TNote::Unknown:
            Fail("an unexpected note: " + note.Path + ": " + note.Text);
        }

    // Each other changed file is put back, once, and nothing else; its log line shows its path.
    std::multiset<std::string> logged;
    for (const std::string& line : ops.Lines) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos ||
            (line.substr(0, colon) != "FILE" && line.substr(0, colon) != "ZL02"))
            Fail("a log line of no file put back: " + line);
        logged.insert(line.substr(colon + 2));
    }
    std::multiset<std::string> expected;
    for (const std::string& relative : changed)
        if (!overlapping.contains(dir + "/" + relative))
            expected.insert(ShownText(dir + "/" + relative));
    if (add)
        for (const std::string& relative : strays)
            if (!overlapping.contains(dir + "/" + relative))
                expected.insert(ShownText(dir + "/" + relative));
    if (logged != expected)
        Fail("the files put back are not the changed ones and those added");

    TRepackOps checkOps;
    TPkgUnpacker check(checkOps);
    const std::string again = root + "/again";
    if (const auto checkError = RunGuarded([&] { check.UnpackPkg(out, again); }))
        Fail("the copy does not unpack: " + *checkError);
    for (const std::string& relative : changed) {
        const std::string path = dir + "/" + relative;
        if (shared.contains(path) || overlapping.contains(path))
            continue;
        if (ReadAll(again + "/" + relative) != ReadAll(path))
            Fail("a file put back unpacks otherwise: " + relative);
    }
    std::set<std::string> added;
    for (const std::string& relative : add ? strays : std::vector<std::string>{}) {
        const std::string path = dir + "/" + relative;
        if (overlapping.contains(path))
            continue;
        added.insert(relative);
        if (ReadAll(again + "/" + relative) != ReadAll(path))
            Fail("a file added unpacks otherwise: " + relative);
    }
    // Everything else unpacks as before: the same files, and where no path shares a record with
    // a file put back, the same bytes.
    const std::vector<std::string> unpacked = FilesBelow(again);
    std::set<std::string> files(unpacked.begin(), unpacked.end());
    for (const std::string& relative : added)
        files.erase(relative);
    std::set<std::string> beforeFiles;
    for (const auto& [relative, length] : beforeSizes)
        beforeFiles.insert(relative);
    if (files != beforeFiles)
        Fail("the copy unpacks to other files than the archive, less those added");
    const bool sharing = std::ranges::any_of(repacker.Notes(), [](const TRunNote& note) {
        return KindOf(note.Text) == TNote::SharedRecord || note.Text == PackText::SharedItem;
    });
    for (const auto& [relative, length] : beforeSizes) {
        const std::string path = dir + "/" + relative;
        if ((changed.contains(relative) && !overlapping.contains(path)) || sharing)
            continue;
        std::error_code ec;
        const auto kept = before.find(relative);
        if (kept == before.end() ? fs::file_size(again + "/" + relative, ec) != length
                                 : ReadAll(again + "/" + relative) != kept->second)
            Fail("a file not put back unpacks otherwise: " + relative);
    }
    return 0;
}
