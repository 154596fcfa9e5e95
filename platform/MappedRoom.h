// TMappedRoom: part of a file mapped for writing, unmapped on every way out.
#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace dorvane {

// Part of a file mapped into memory for writing, released on every path out.
class TMappedRoom {
public:
    TMappedRoom(TFileSystem& fs, std::uint8_t* at, std::size_t size)
        : Fs(&fs), At(at), Length(size) {}
    TMappedRoom(TMappedRoom&& other) noexcept
        : Fs(other.Fs), At(std::exchange(other.At, nullptr)), Length(other.Length) {}
    TMappedRoom& operator=(TMappedRoom&&) = delete;
    TMappedRoom(const TMappedRoom&) = delete;
    TMappedRoom& operator=(const TMappedRoom&) = delete;
    ~TMappedRoom() {
        if (At != nullptr)
            Fs->Unmap(At, Length);
    }

    std::uint8_t* Data() const { return At; }
    // Brings `count` bytes from `from` (a page's start) in for writing; an error where the
    // system cannot.
    int BringIn(std::size_t from, std::size_t count) const { return Fs->BringIn(At + from, count); }
    std::size_t Size() const { return Length; }

private:
    TFileSystem* Fs;
    std::uint8_t* At;
    std::size_t Length;
};

} // namespace dorvane
