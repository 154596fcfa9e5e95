// The interface through which unpacking and packing report to the front end that drives them.
#pragma once

#include "archive/RunProgress.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dorvane {

// What the unpacking logic may ask of the front end that drives it (the window or the command
// line). Everything a run shows or asks goes through here.
class TWindowOps {
public:
    virtual ~TWindowOps() = default;

    virtual void Log(const std::string& line) = 0;
    // Whether log lines carry addresses now ("show addresses"); asked afresh for every line.
    virtual bool ShowAddr() = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetProgressMax(std::uint32_t max) = 0;
    virtual void SetProgressPos(std::uint32_t pos) = 0;
    // Whether compressed items are copied without decompression; asked afresh for every item.
    virtual bool RawCopy() = 0;
    // Lets pending front-end events (a stop request among them) run once.
    virtual void PumpEvents() = 0;
    virtual bool Stopped() = 0;
    // An archive run's progress over the whole archive: once the count pass is over, then after
    // every file item, and now and then inside a large one. A front end that shows none leaves
    // it as it is.
    virtual void SetRunProgress(const TRunProgress& progress) { (void)progress; }

    // " [XXXXXXXX]" with the value in eight upper-case hex digits while addresses are shown,
    // otherwise empty.
    std::string AddrSuffix(std::uint32_t value);

    // tag + AddrSuffix(address) + ": " + path, logged.
    void LogLine(std::string_view tag, std::uint32_t address, const std::string& path);
};

// A name or path as every front end shows it: control characters (below 0x20, 0x7F, and
// U+0080 to U+009F) as '?', so that no name from an archive or a folder can forge a log line or
// drive a terminal. A text that is not UTF-8 is taken byte by byte, its bytes 0x80 to 0x9F
// replaced too. The file on disk keeps the exact name.
std::string ShownText(std::string text);

namespace LogTag {
inline constexpr std::string_view Group = "GRP ";
inline constexpr std::string_view File = "FILE";
inline constexpr std::string_view Compressed = "ZL02";
inline constexpr std::string_view Zl01 = "ZL01"; // a file packed in the older ZL form
inline constexpr std::string_view Single = "ZL: ";
inline constexpr std::string_view Skipped = "SKIP";
inline constexpr std::string_view Incomplete = "BAD ";
inline constexpr std::string_view Kind = "KIND"; // a kind no reader knows, passed over
// Something already at the item's path, left as it is.
inline constexpr std::string_view Kept = "KEEP";
} // namespace LogTag

} // namespace dorvane
