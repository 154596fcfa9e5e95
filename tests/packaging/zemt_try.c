/* zemt-try: unpacks one ZL file through the installed zemt library, as a program of one's own
 * would, built with the header <zemt.h> and linked with -lzemt alone. The package test builds it
 * against the installed development files. Writes the unpacked bytes to standard output. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zemt.h>

enum { MaxIn = 1 << 20, Room = 1 << 24 };

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: zemt-try FILE\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (in == NULL) {
        perror(argv[1]);
        return 1;
    }
    unsigned char* src = malloc(MaxIn);
    unsigned char* dest = malloc(Room);
    if (src == NULL || dest == NULL) {
        fprintf(stderr, "zemt-try: out of memory\n");
        return 1;
    }
    size_t size = fread(src, 1, MaxIn, in);
    int whole = feof(in) && !ferror(in);
    fclose(in);
    if (!whole) {
        fprintf(stderr, "%s: not read whole\n", argv[1]);
        return 1;
    }
    uint32_t count = 0;
    if (size >= 4 && memcmp(src, "ZL01", 4) == 0) {
        count = ZEMT_ZLib_UnCompress(dest, Room, src, (uint32_t)size);
    } else if (size >= 4 && memcmp(src, "ZL02", 4) == 0) {
        count = ZEMT_ZLib_UnCompress2(dest, Room, src, (uint32_t)size);
    }
    if (count == 0) {
        fprintf(stderr, "%s: not unpacked\n", argv[1]);
        return 1;
    }
    if (fwrite(dest, 1, count, stdout) != count || fflush(stdout) != 0) {
        perror("zemt-try: standard output");
        return 1;
    }
    free(src);
    free(dest);
    return 0;
}
