#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dorvane {

// An open folder that names below it are resolved from, component by component, without ever
// following a symbolic link: whatever another user prepares inside the destination, nothing
// is created or replaced outside it. The handle also keeps the folder reached even when its
// path is renamed meanwhile.
class TFolder {
public:
    // Opens `path` itself. Links on the way to it are followed: the user chose it. A failure
    // raises the system's error for `errorPath` (by default the path itself).
    static TFolder Open(const std::string& path, const std::string& errorPath = {});

    TFolder(TFolder&& other) noexcept;
    TFolder& operator=(TFolder&& other) noexcept;
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
    ~TFolder();

    // The folder `relative` ('/'-separated, no "..") below this one; none when a symbolic
    // link stands in its way. Other failures raise the system's error for `errorPath`.
    std::optional<TFolder> OpenBelow(std::string_view relative, const std::string& errorPath) const;

    enum class TMade { Ready, ThroughLink, Failed };
    // Creates the folder `relative` below this one with every missing parent. Failing to
    // create one is not an error here (it shows when a file is written in it); a link on the
    // way is reported, and nothing is created through it.
    TMade MakeBelow(std::string_view relative) const;

    int Handle() const { return Fd; }
    const std::string& Path() const { return FolderPath; }

private:
    TFolder(int fd, std::string path) : Fd(fd), FolderPath(std::move(path)) {}

    int Fd = -1;
    std::string FolderPath;
};

// `relative` without empty and "." components, so that it resolves below a folder.
std::string CleanRelative(std::string_view relative);

// Whether names are resolved by the kernel in one call where it can (the default); off, the
// component-by-component walk that older kernels get is used, so that tests can try both.
void SetKernelLookup(bool enabled);

} // namespace dorvane
