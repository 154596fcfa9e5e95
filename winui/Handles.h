// Owners of the system's handles the native window holds: fonts, drops, memory, COM.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <ole2.h>
#include <shellapi.h>

#include <memory>
#include <type_traits>

namespace dorvane::win {

// Owners of the system's handles: each is released once, however its scope is left.

template <auto Release> struct THandleRelease {
    template <class T> void operator()(T handle) const noexcept { Release(handle); }
};

// A GDI font.
using TFont = std::unique_ptr<std::remove_pointer_t<HFONT>, THandleRelease<DeleteObject>>;

// A drop handed over by WM_DROPFILES.
using TDrop = std::unique_ptr<std::remove_pointer_t<HDROP>, THandleRelease<DragFinish>>;

// Memory the shell or COM hands over and CoTaskMemFree takes back.
struct TTaskMemFree {
    void operator()(void* memory) const noexcept { CoTaskMemFree(memory); }
};
template <class T> using TTaskMem = std::unique_ptr<T, TTaskMemFree>;

// Memory that LocalFree takes back (CommandLineToArgvW's list).
struct TLocalFree {
    void operator()(void* memory) const noexcept { LocalFree(memory); }
};
template <class T> using TLocalMem = std::unique_ptr<T, TLocalFree>;

// A COM object's reference, released once.
struct TComRelease {
    void operator()(IUnknown* object) const noexcept { object->Release(); }
};
template <class T> using TCom = std::unique_ptr<T, TComRelease>;

// A GDI bitmap.
using TBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, THandleRelease<DeleteObject>>;

// Memory GlobalFree takes back, unless handed over to the system (release()).
using TGlobal = std::unique_ptr<std::remove_pointer_t<HGLOBAL>, THandleRelease<GlobalFree>>;

// COM on this thread, for as long as the object lives: the shell's dialogs and ShellExecuteW
// want it.
class TComApartment {
public:
    TComApartment()
        : Initialised(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~TComApartment() {
        if (Initialised)
            CoUninitialize();
    }
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;

private:
    bool Initialised;
};

// OLE on this thread, for as long as the object lives: COM as TComApartment gives it, and the
// drag and drop of rows dragged out.
class TOleApartment {
public:
    TOleApartment() : Initialised(SUCCEEDED(OleInitialize(nullptr))) {}
    ~TOleApartment() {
        if (Initialised)
            OleUninitialize();
    }
    TOleApartment(const TOleApartment&) = delete;
    TOleApartment& operator=(const TOleApartment&) = delete;

private:
    bool Initialised;
};

} // namespace dorvane::win
