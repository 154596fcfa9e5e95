// A failed system call's error code turned into the run's error text.
#pragma once

#include <string>

namespace dorvane {

// The run's error text for a failed system call on `path`, from its errno code.
std::string SystemErrorText(int err, const std::string& path);

// Raises that text as the run's error.
[[noreturn]] void RaiseSystemError(int err, const std::string& path);

// "Invalid filename" when `path` is longer than the file layer accepts.
void CheckPathLength(const std::string& path);

// Whether the error says the disk, the user's quota or the file size limit left no room.
bool IsOutOfRoom(int err);

} // namespace dorvane
