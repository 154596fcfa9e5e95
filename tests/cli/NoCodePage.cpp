// Preloaded into the command line by a test: a system whose code-page converters are missing.
#include <cerrno>
#include <iconv.h>

extern "C" iconv_t iconv_open(const char*, const char*) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}
