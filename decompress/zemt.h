// zemt's public C interface: the two calls that unpack ZL01 and ZL02 data.
/*
 * zemt: the two decompression calls of Dorvane's data formats.
 *
 * Formats (all integers unsigned 32-bit little-endian; "zlib stream" is RFC 1950):
 *   "ZL01" data: the bytes 'Z' 'L' '0' '1', then one zlib stream.
 *   "ZL02" data: the bytes 'Z' 'L' '0' '2', then a word N (the decompressed length), then one
 *                zlib stream that must inflate to exactly N bytes. Every chunk of a compressed
 *                archive item is one whole "ZL02" block.
 *   Bytes after the end of the zlib stream are ignored.
 *
 * Both functions:
 *   dest     where the output is written, contiguously from its first byte; may be NULL only
 *            when room is 0.
 *   room     the most bytes written at dest. No byte at or past dest + room is ever written,
 *            whatever the source holds.
 *   src      the whole compressed input, signature included; may be NULL only when srcLen is 0.
 *   srcLen   its length in bytes.
 *   result   the number of bytes written at dest, or 0 when nothing was produced. It is 0 when:
 *              - src is shorter than its header (4 bytes; 8 for "ZL02") or has another signature;
 *              - the zlib stream is damaged, cut short or fails its Adler-32 check;
 *              - the output would not fit in room (for "ZL02": N > room);
 *              - "ZL02" data does not inflate to exactly N bytes;
 *              - the stream inflates to nothing.
 *            On a 0 result the bytes at dest .. dest + room may have been overwritten.
 *
 * Thread safety: the calls keep no state between them; each thread reuses one decompressor of
 * its own, so any number of threads may call them at once on separate buffers.
 */
#ifndef ZEMT_H
#define ZEMT_H

#include <stdint.h>

#if defined(_WIN32) && defined(ZEMT_BUILDING)
#define ZEMT_API __declspec(dllexport)
#elif defined(_WIN32)
#define ZEMT_API __declspec(dllimport)
#else
#define ZEMT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

ZEMT_API uint32_t ZEMT_ZLib_UnCompress(void* dest, uint32_t room, const void* src, uint32_t srcLen);
ZEMT_API uint32_t ZEMT_ZLib_UnCompress2(void* dest, uint32_t room, const void* src,
                                        uint32_t srcLen);

#ifdef __cplusplus
}
#endif

#endif
