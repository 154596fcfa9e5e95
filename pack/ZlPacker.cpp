// Packing one file as a ZL file that appears only once whole.
#include "pack/ZlPacker.h"

#include "archive/WindowOps.h"
#include "archive/ZlFile.h"
#include "platform/BigBuffer.h"
#include "platform/Folders.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/RunError.h"

namespace dorvane {

std::uint64_t PackZL(TWindowOps& ops, const std::string& filePath, const std::string& outPath,
                     const TZlPacking& how, TFileSystem& fs) {
    TDeflater deflater(how.Level);
    TInputFile in(filePath, fs);
    const TFileIdentity input = in.Identity();
    if (IdentityOf(outPath, fs) == input)
        throw RunError(ErrorText::ReplacesInput, outPath);
    const std::uint64_t length = in.Length();
    if (length == 0)
        throw RunError(PackText::EmptyForZl);
    if (length >= ZLOutMax)
        throw RunError(PackText::TooLargeForZl);

    // A zlib stream is made in one piece, from the whole file in memory.
    const auto size = static_cast<std::size_t>(length);
    TBigBuffer data(size);
    in.Seek(0);
    in.ReadStrict(data.Data(), size);
    TBigBuffer packed(deflater.Bound(size));
    const std::size_t count = deflater.Block({data.Data(), size}, how.Form, packed.Data());

    NamingFile(outPath, [&] {
        ForceFileFolder(outPath, fs);
        // Never rewritten in place: a failed run keeps an old OUT as it was.
        TOutputFile out(outPath, fs, &input, false);
        out.Write(packed.Data(), count);
        out.Commit(count);
    });
    ops.LogLine(how.Form == TZlForm::Zl02 ? LogTag::Compressed : LogTag::Zl01, 0, outPath);
    return length;
}

} // namespace dorvane
