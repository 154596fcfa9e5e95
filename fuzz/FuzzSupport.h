// What the fuzz targets share: window operations, scratch folders, the nothing-outside check.
#pragma once

#include "archive/WindowOps.h"

#include <cstdint>
#include <string>

namespace dorvane::fuzz {

// Window operations that answer raw mode one way or the other, and swap the answer after every
// item, so that both ways of writing compressed items are reached.
class TFuzzOps : public TWindowOps {
public:
    explicit TFuzzOps(bool raw) : Raw(raw) {}
    void Log(const std::string&) override {}
    bool ShowAddr() override { return true; }
    void SetStatusText(const std::string&) override {}
    void SetProgressMax(std::uint32_t) override {}
    void SetProgressPos(std::uint32_t) override {}
    bool RawCopy() override { return Raw; }
    void PumpEvents() override { Raw = !Raw; }
    bool Stopped() override { return false; }

private:
    bool Raw;
};

// A fresh folder for one input, removed with everything in it afterwards.
class TScratch {
public:
    TScratch();
    ~TScratch();
    const std::string& Path() const { return Root; }

private:
    std::string Root;
};

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);

// Aborts when `folder` (if it exists) holds any name but those given: the oracle that nothing
// was written beside or above the destination.
void ExpectOnly(const std::string& folder, std::initializer_list<const char*> names);

} // namespace dorvane::fuzz
