# libdeflate built from Debian's source package, for the Windows build, for which Debian packages
# none: the same version as the Linux build's, compiled as its own Makefile compiles the library.
set(DORVANE_LIBDEFLATE_SOURCE "${PROJECT_SOURCE_DIR}/build/deps/libdeflate"
    CACHE PATH "Debian's libdeflate source, unpacked (scripts/setup.sh --windows does it)")
if(NOT EXISTS "${DORVANE_LIBDEFLATE_SOURCE}/libdeflate.h")
  message(FATAL_ERROR "No libdeflate source in ${DORVANE_LIBDEFLATE_SOURCE}: run "
                      "scripts/setup.sh --windows, or set DORVANE_LIBDEFLATE_SOURCE to one.")
endif()

enable_language(C)
file(GLOB DORVANE_LIBDEFLATE_FILES CONFIGURE_DEPENDS "${DORVANE_LIBDEFLATE_SOURCE}/lib/*.c"
     "${DORVANE_LIBDEFLATE_SOURCE}/lib/x86/*.c")
add_library(dorvane_libdeflate STATIC ${DORVANE_LIBDEFLATE_FILES})
# Not our code: its own flags, none of our warnings. SYSTEM keeps its header out of our targets'
# warnings too, as the Linux build's header in /usr/include is.
set_target_properties(dorvane_libdeflate PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON
                                                    C_EXTENSIONS OFF C_VISIBILITY_PRESET hidden)
target_compile_options(dorvane_libdeflate PRIVATE -O2 -fomit-frame-pointer)
target_compile_definitions(dorvane_libdeflate PRIVATE _ANSI_SOURCE)
target_include_directories(dorvane_libdeflate SYSTEM PUBLIC "${DORVANE_LIBDEFLATE_SOURCE}")
