// Unpacking a single ZL01 or ZL02 file to its output file.
#include "archive/ZlFile.h"

#include "archive/JobRunner.h"
#include "archive/WindowOps.h"
#include "decompress/zemt.h"
#include "platform/BigBuffer.h"
#include "platform/ByteReader.h"
#include "platform/Checked.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <thread>

namespace dorvane {

namespace {

bool HasSignature(std::span<const std::uint8_t> packed, const char* signature) {
    return packed.size() >= 4 && std::memcmp(packed.data(), signature, 4) == 0;
}

// Bringing an output file's fresh pages in costs the system more than inflating into them: a
// second thread brings them in ahead of the inflating, a step at a time, until it is told to
// stop or the system declines.
class TPagesAhead {
public:
    explicit TPagesAhead(const TMappedRoom& room) {
        if (UsableCores(2) > 1)
            Helper = std::thread([this, &room] { Run(room); });
    }
    ~TPagesAhead() {
        Done = true;
        if (Helper.joinable())
            Helper.join();
    }
    TPagesAhead(const TPagesAhead&) = delete;
    TPagesAhead& operator=(const TPagesAhead&) = delete;

private:
    void Run(const TMappedRoom& room) {
        constexpr std::size_t Step = 4u << 20; // a whole number of pages
        for (std::size_t at = 0; at < room.Size() && !Done.load(std::memory_order_relaxed);
             at += Step)
            if (room.BringIn(at, std::min(Step, room.Size() - at)) != 0)
                return;
    }

    std::atomic<bool> Done{false};
    std::thread Helper;
};

// Unpacks a ZL02 file straight into the output file's own pages: the size it declares is the
// exact output size, so the file can be made that long first. That spares a fresh buffer as
// large as the output, which costs more to bring in than inflating takes. Returns the count as
// the plain path would, or nothing where the output cannot be had that way (no room could be
// reserved, or the output cannot be opened yet): the plain path then does the work and reports
// its errors in their usual order.
std::optional<std::uint32_t> UnpackIntoFile(std::span<const std::uint8_t> packed,
                                            const std::string& outPath, TFileSystem& fs) {
    TByteReader header(packed);
    header.Take(4);
    if (header.Remaining() < 4)
        return std::nullopt;
    const std::uint32_t declared = header.Word();
    if (declared == 0 || declared > ZLOutMax)
        return std::nullopt;
    std::optional<TOutputFile> out;
    try {
        out.emplace(outPath, fs);
    } catch (const RunError&) {
        return std::nullopt;
    }
    std::optional<TMappedRoom> room = out->MapRoom(declared);
    if (!room)
        return std::nullopt;
    std::uint32_t count = 0;
    {
        const TPagesAhead ahead(*room);
        count = ZEMT_ZLib_UnCompress2(room->Data(), declared, packed.data(),
                                      static_cast<std::uint32_t>(packed.size()));
    }
    room.reset();
    if (count > 0)
        out->Commit(count);
    return count;
}

// The whole of a ZL file as far as unpacking it can need, read into memory.
class TPackedZl {
public:
    explicit TPackedZl(TInputFile& in) : Input(Wanted(in)) {
        Size = in.ReadTolerant(Input.Data(), Input.Size());
    }
    std::span<const std::uint8_t> Bytes() const { return {Input.Data(), Size}; }
    bool Zl01() const { return HasSignature(Bytes(), "ZL01"); }
    bool Zl02() const { return HasSignature(Bytes(), "ZL02"); }

private:
    static std::size_t Wanted(TInputFile& in) {
        in.Seek(0);
        const std::uint64_t length = in.Length();
        CheckedSlot(length, Limit2G - 1);
        return static_cast<std::size_t>(std::min<std::uint64_t>(length, ZLInMax));
    }
    TBigBuffer Input;
    std::size_t Size = 0;
};

// What inflating the packed bytes gives, into `output` (ZLOutMax bytes): 0 when damaged.
std::uint32_t InflateZl(std::span<const std::uint8_t> packed, bool zl01, std::uint8_t* output) {
    const auto size = static_cast<std::uint32_t>(packed.size());
    return zl01 ? ZEMT_ZLib_UnCompress(output, ZLOutMax, packed.data(), size)
                : ZEMT_ZLib_UnCompress2(output, ZLOutMax, packed.data(), size);
}

} // namespace

std::uint32_t InflateZlFile(TInputFile& in) {
    const TPackedZl zl(in);
    if (!zl.Zl01() && !zl.Zl02())
        throw RunError(ErrorText::NotZl);
    // Pages of the output room are only touched where the data lands.
    TBigBuffer output(ZLOutMax);
    const std::uint32_t count = InflateZl(zl.Bytes(), zl.Zl01(), output.Data());
    if (count == 0)
        throw RunError(ErrorText::DamagedData);
    return count;
}

bool StartsAsZl(const std::string& path, TFileSystem& fs) {
    try {
        TInputFile in(path, fs);
        std::uint8_t head[4];
        const std::span<const std::uint8_t> read(head, in.ReadTolerant(head, sizeof head));
        return HasSignature(read, "ZL01") || HasSignature(read, "ZL02");
    } catch (const RunError&) {
        return false;
    }
}

std::uint64_t UnpackZL(TWindowOps& ops, const std::string& zlPath, const std::string& destDir,
                       TFileSystem& fs) {
    if (zlPath.empty()) {
        // No input named: the destination is still made, as for any run, before the error.
        ForceDirectories(destDir, fs);
        RaiseSystemError(ENOENT, zlPath);
    }
    TInputFile in(zlPath, fs);
    return UnpackZLStream(ops, in, destDir, FileNamePart(zlPath));
}

std::uint64_t UnpackZLStream(TWindowOps& ops, TInputFile& in, const std::string& dir,
                             const std::string& name) {
    ForceDirectories(dir, in.Fs());
    const std::string outPath = JoinPath(dir, name);
    // Writing the input's own file would destroy it.
    if (IdentityOf(outPath, in.Fs()) == in.Identity())
        throw RunError(ErrorText::ReplacesInput);

    const TPackedZl zl(in);
    const std::span<const std::uint8_t> packed = zl.Bytes();
    const bool zl01 = zl.Zl01(), zl02 = zl.Zl02();

    std::uint32_t count = 0;
    const std::optional<std::uint32_t> intoFile =
        zl02 ? NamingFile(outPath, [&] { return UnpackIntoFile(packed, outPath, in.Fs()); })
             : std::nullopt;
    if (intoFile) {
        count = *intoFile;
    } else if (zl01 || zl02) {
        // Pages of the output room are only touched where the data lands.
        TBigBuffer output(ZLOutMax);
        count = InflateZl(packed, zl01, output.Data());
        if (count > 0) {
            NamingFile(outPath, [&] {
                TOutputFile out(outPath, in.Fs());
                out.Write(output.Data(), count);
                out.Commit(count);
            });
        }
    }
    ops.LogLine(LogTag::Single, 4, outPath);
    if (!zl01 && !zl02)
        throw RunError(ErrorText::NotZl);
    if (count == 0)
        throw RunError(ErrorText::DamagedData);
    return count;
}

} // namespace dorvane
