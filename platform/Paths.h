// Paths and archive names: separators, joining, the length limit, '..' components.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dorvane {

// What each system does its own way (PathsPosix.cpp and the like).

// The separator the system puts between a folder and a name.
extern const char PathDelim;

// Where the last separator of a path stands (on Windows also the last ':'), npos for none.
std::size_t LastSeparator(std::string_view path);

// The characters that split a name from an archive into folders: '/' everywhere, and on Windows
// also '\', which the system itself takes as one.
extern const std::string_view NameSeparators;

// Where the last of NameSeparators stands in a name, npos for none.
std::size_t LastNameSeparator(std::string_view name);

// Whether a path, its trailing separator removed, names only the root of the file system (or
// of a drive), which always exists.
bool IsRootOnly(std::string_view path);

// Whether the system's file systems take two names that differ only in case for one.
extern const bool NamesIgnoreCase;

// What two names (or paths) have in common exactly when the file system takes them
// as one: on Windows, whose file systems ignore case, the upper-case form; elsewhere the name.
std::string NameKey(std::string_view name);

// The longest path, in characters, that the file layer hands to the system.
inline constexpr std::size_t MaxPathChars = 259;

// parent + PathDelim + name; nothing is added or removed.
std::string JoinPath(std::string_view parent, std::string_view name);

// `name` below `folder`, with one separator between them however `folder` ends.
std::string BelowFolder(std::string folder, std::string_view name);

// The name an archive's own folder gets when several are unpacked at once: its file name
// without the last extension (a name that is only an extension, or only dots before it, keeps
// it).
std::string OwnFolderName(std::string_view archivePath);

// Number of characters (UTF-8 code points) in a path.
std::size_t PathChars(std::string_view path);

// True when one of the name's components, split at '\' or '/', is "..": joining such a name
// could lead outside the destination folder.
bool HasDotDotComponent(std::string_view name);

// What follows the last separator of a path (on Windows also the last ':').
std::string FileNamePart(std::string_view path);

// The folder part of a path: what stands before its last separator ("" when there is none).
std::string ParentPart(std::string_view path);

// The folder a path lies in, as a path the system accepts: "." for a bare name, the root (with
// its separator) for a name just under it, the drive ("C:") for a name relative to a drive's
// current folder, "" for an empty path.
std::string ContainingFolder(std::string_view path);

} // namespace dorvane
