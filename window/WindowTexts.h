// Every text the window shows of its own, in UTF-8: captions, messages, dialog titles and help.
#pragma once

#include <string_view>

// Both windows take their texts from here, so that each is written once; the texts about a run
// as a whole (progress, summary) are made in run/RunTexts.
namespace dorvane::texts {

inline constexpr std::string_view Title = "Распаковщик файлов PKG v2.3 для игры \"Кордалия\"";
// The program's name: the caption of the completion and error boxes.
inline constexpr std::string_view AppName = "Dorvane";

inline constexpr std::string_view PkgRadio = "Файл PKG:";
inline constexpr std::string_view ZlRadio = "Файл ZL:";
inline constexpr std::string_view DestLabel = "Распаковать в:";
inline constexpr std::string_view Browse = "...";
inline constexpr std::string_view RawCopy = "Нерасжимать файлы";
inline constexpr std::string_view ShowAddr = "Показывать адреса";
inline constexpr std::string_view Unpack = "Распаковать";
inline constexpr std::string_view Stop = "Прервать";

inline constexpr std::string_view DefaultArchive = "common.pkg";
inline constexpr std::string_view DefaultZl = "rus.dat";
// The folder in the user's home a run goes to until they pick another.
inline constexpr std::string_view DefaultDestName = "Kordal";

inline constexpr std::string_view DestDialogTitle = "Распаковать в";
inline constexpr std::string_view AllFilesFilter = "All Files";
inline constexpr std::string_view PkgFilter = "PKG";

inline constexpr std::string_view StopCaption = "Стоп";
inline constexpr std::string_view StopQuestion = "Вы уверены, что хотите прервать?";
inline constexpr std::string_view Done = "Распаковка завершена";
inline constexpr std::string_view OpenFolder = "Открыть папку";
inline constexpr std::string_view OpenFolderFailed = "Не удалось открыть папку";

// The program's arguments, as its help describes them.
inline constexpr std::string_view ProgramSummary = "Распаковывает архивы PKG и файлы ZL.";
inline constexpr std::string_view FileArgument =
    "Архив PKG или файл ZL, который открыть, или папка, куда распаковать.";
inline constexpr std::string_view DestArgument = "Папка, куда распаковать.";
inline constexpr std::string_view UnknownOption = "Неизвестный параметр: ";
inline constexpr std::string_view ExtraArgument = "Лишний аргумент: ";

} // namespace dorvane::texts
