#include "archive/ZlFile.h"

#include "archive/WindowOps.h"
#include "decompress/zemt.h"
#include "platform/BigBuffer.h"
#include "platform/Checked.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RunError.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace dorvane {

void UnpackZL(TWindowOps& ops, const std::string& zlPath, const std::string& destDir,
              TFileSystem& fs) {
    if (zlPath.empty()) {
        // No input named: the destination is still made, as for any run, before the error.
        ForceDirectories(destDir, fs);
        RaiseSystemError(ENOENT, zlPath);
    }
    TInputFile in(zlPath, fs);
    UnpackZLStream(ops, in, destDir, FileNamePart(zlPath));
}

void UnpackZLStream(TWindowOps& ops, TInputFile& in, const std::string& dir,
                    const std::string& name) {
    ForceDirectories(dir, in.Fs());
    const std::string outPath = JoinPath(dir, name);
    // Writing the input's own file would destroy it.
    if (IdentityOf(outPath, in.Fs()) == in.Identity())
        throw RunError(ErrorText::ReplacesInput);

    in.Seek(0);
    // Pages of the output room are only touched where the data lands.
    TBigBuffer output(ZLOutMax);
    const std::uint64_t length = in.Length();
    CheckedSlot(length, Limit2G - 1);
    std::uint32_t count = 0;
    bool hasSignature = false;
    {
        TBigBuffer input(length);
        const auto size = static_cast<std::uint32_t>(in.ReadTolerant(input.Data(), length));
        if (size >= 4 && std::memcmp(input.Data(), "ZL01", 4) == 0) {
            hasSignature = true;
            count = ZEMT_ZLib_UnCompress(output.Data(), ZLOutMax, input.Data(), size);
        } else if (size >= 4 && std::memcmp(input.Data(), "ZL02", 4) == 0) {
            hasSignature = true;
            count = ZEMT_ZLib_UnCompress2(output.Data(), ZLOutMax, input.Data(), size);
        }
    }
    if (count > 0) {
        TOutputFile out(outPath, in.Fs());
        out.Write(output.Data(), count);
        out.Commit(count);
    }
    ops.LogLine(LogTag::Single, 4, outPath);
    if (!hasSignature)
        throw RunError(ErrorText::NotZl);
    if (count == 0)
        throw RunError(ErrorText::DamagedData);
}

} // namespace dorvane
