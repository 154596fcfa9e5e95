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

inline constexpr std::string_view Keep = "Не заменять существующие файлы";
inline constexpr std::string_view FilterLabel = "Фильтр:";
inline constexpr std::string_view AddNew = "Добавлять новые файлы";
inline constexpr std::string_view Pack = "Упаковать...";
inline constexpr std::string_view Test = "Проверить";

inline constexpr std::string_view DestDialogTitle = "Распаковать в";
// The open dialog's filters, each followed by its patterns.
inline constexpr std::string_view PkgFilter = "Архивы PKG";
inline constexpr std::string_view PkgPatterns = "*.pkg";
inline constexpr std::string_view ZlFilter = "Файлы ZL";
inline constexpr std::string_view ZlPatterns = "*.dat *.zl";
inline constexpr std::string_view AllFilesFilter = "Все файлы";
inline constexpr std::string_view AllFilesPatterns = "*";
// The save dialog that names a packing's output, and the open dialog for the file to pack.
inline constexpr std::string_view PackDialogTitle = "Упаковать в";
inline constexpr std::string_view PackSourceTitle = "Файл для упаковки";

// What a screen reader calls the controls whose caption does not say it.
inline constexpr std::string_view PkgBoxName = "Файл PKG";
inline constexpr std::string_view ZlBoxName = "Файл ZL";
inline constexpr std::string_view BrowsePkgName = "Выбрать файл PKG";
inline constexpr std::string_view BrowseZlName = "Выбрать файл ZL";
inline constexpr std::string_view BrowseDestName = "Выбрать папку";
inline constexpr std::string_view LogName = "Журнал";
inline constexpr std::string_view ProgressName = "Ход распаковки файла";
inline constexpr std::string_view StatusName = "Состояние";
inline constexpr std::string_view FilterName = "Фильтр";
inline constexpr std::string_view ContentsName = "Содержимое архива";
inline constexpr std::string_view PreviewName = "Просмотр";
inline constexpr std::string_view PackName = "Упаковать";

// The contents' columns, and the kinds of its rows.
inline constexpr std::string_view NameColumn = "Имя";
inline constexpr std::string_view KindColumn = "Тип";
inline constexpr std::string_view SizeColumn = "Размер";
inline constexpr std::string_view PackedColumn = "Сжато";
inline constexpr std::string_view AddressColumn = "Адрес";
inline constexpr std::string_view GroupKind = "папка";
inline constexpr std::string_view StoredKind = "файл";
inline constexpr std::string_view CompressedKind = "сжатый файл";
inline constexpr std::string_view SkippedKind = "пропускается";
inline constexpr std::string_view UnknownKind = "неизвестный";
// A row's check box as a screen reader reads it.
inline constexpr std::string_view RowChecked = "отмечен";
inline constexpr std::string_view RowPartlyChecked = "отмечен частично";
inline constexpr std::string_view RowUnchecked = "не отмечен";
// The preview's note under the start of a longer item.
inline constexpr std::string_view PreviewCut = "Показано начало файла.";
// The row that says why the catalogue could not be read whole begins so.
inline constexpr std::string_view ContentsError = "Не удалось прочитать содержимое архива: ";

inline constexpr std::string_view StopCaption = "Стоп";
inline constexpr std::string_view StopQuestion = "Вы уверены, что хотите прервать?";
inline constexpr std::string_view Done = "Распаковка завершена";
inline constexpr std::string_view PackDone = "Упаковка завершена";
// A test's end: everything read and inflated, nothing written.
inline constexpr std::string_view TestDone = "Проверка завершена";
inline constexpr std::string_view TestWhole = "Все файлы целы. ";
inline constexpr std::string_view TestStopped = "Проверка прервана";
// A stopped packing writes nothing.
inline constexpr std::string_view PackStopped = "Прервано: ничего не записано";
// A repacking's files left out, after its summary; each is named in the log with the reason.
inline constexpr std::string_view NotPacked = "Не упаковано файлов: ";
inline constexpr std::string_view NotesInLog = "Подробности — в журнале.";
// The log's line for such a file, and the indent of its explanation below it.
inline constexpr std::string_view NoteTag = "NOTE";
inline constexpr std::string_view NoteIndent = "      ";
inline constexpr std::string_view OpenFolder = "Открыть папку";
inline constexpr std::string_view OpenFolderFailed = "Не удалось открыть папку";
// Several archives dropped at once: the error box's note when some could not be unpacked.
inline constexpr std::string_view SomeFailed = "Не распакованы архивы: ";

// The program's arguments, as its help describes them.
inline constexpr std::string_view ProgramSummary = "Распаковывает архивы PKG и файлы ZL.";
inline constexpr std::string_view FileArgument =
    "Архив PKG или файл ZL, который открыть, или папка, куда распаковать.";
inline constexpr std::string_view DestArgument = "Папка, куда распаковать.";
inline constexpr std::string_view UnknownOption = "Неизвестный параметр: ";
inline constexpr std::string_view ExtraArgument = "Лишний аргумент: ";

} // namespace dorvane::texts
