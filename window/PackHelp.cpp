// The Russian explanations of the packing notes and errors, by their English texts.
#include "window/PackHelp.h"

#include "pack/ArchiveRepacker.h"
#include "pack/DataBlock.h"
#include "pack/ZlPacker.h"
#include "platform/RunError.h"
#include "window/ErrorHelp.h"

#include <array>

namespace dorvane {

namespace {

// How a text is known: as a whole, by its start (a figure or a path follows), or by its end (a
// reason comes first).
enum class TMatch { Whole, Start, End };

// One row type serves both tables below, so Find and Matches work on either. The rows are
// aggregates filled by position: changing the order of the fields means changing each row.
struct TPackHelp {
    // Compared character for character with the text looked up, as Match says.
    std::string_view Text;
    TMatch Match;
    // Tells NoteLeavesFileOut which notes count as files not packed. False also covers notes about
    // a file packed with a side effect and about a folder that was not read.
    bool LeftOut; // the file was not packed
    std::string_view Help;
};

// A new note is a new row here.
constexpr std::array<TPackHelp, 17> NoteHelps{{
    {PackText::NotInArchive, TMatch::Whole, true,
     "В архиве нет файла с таким путём, поэтому в копию он не попал. Чтобы добавить новые файлы, "
     "отметьте «Добавлять новые файлы»."},
    {PackText::LinkNotFollowed, TMatch::Whole, true,
     "Это ссылка на другой файл или папку. По ссылкам упаковка не ходит: положите на её место "
     "сам файл."},
    {PackText::NotPlainFile, TMatch::Whole, true,
     "Это не обычный файл (устройство, канал или сокет), его нельзя упаковать. Уберите его из "
     "папки."},
    {PackText::NotRead, TMatch::End, false,
     "Эту папку не удалось просмотреть (причина — в начале строки). Файлы из неё, которые есть "
     "в архиве, всё равно найдены по имени и упакованы; остальные не проверены."},
    {PackText::SharedRecord, TMatch::Start, false,
     "В архиве это один и тот же файл под двумя путями, и содержимое у него может быть только "
     "одно: упаковано содержимое второго файла. Если нужно это, положите его в оба места."},
    {PackText::SharedItem, TMatch::Whole, false,
     "Архив распаковывает этот файл ещё и по другому пути: новое содержимое окажется и там."},
    {PackText::CatalogueOverlap, TMatch::Whole, true,
     "Запись этого файла в оглавлении архива пересекается с другой записью: изменить её, не "
     "испортив другую, нельзя, поэтому файл не упакован."},
    {PackText::ForeignLink, TMatch::Whole, true,
     "У файла есть другие имена (жёсткие ссылки), и он принадлежит не владельцу папки. Чтобы "
     "не упаковать чужой файл, он пропущен; скопируйте его содержимое в новый файл."},
    {PackText::DataPastEnd, TMatch::Whole, true,
     "Данные другого файла архива заходят за конец архива, туда, куда легли бы новые данные "
     "этого: тот файл распаковался бы неверно, поэтому этот не упакован. Архив, похоже, "
     "обрезан."},
    {PackText::DataOverlap, TMatch::Whole, true,
     "Запись этого файла в оглавлении лежит внутри данных другого файла архива: изменить её, не "
     "испортив тот файл, нельзя, поэтому файл не упакован."},
    {PackText::NameTooLong, TMatch::Whole, true,
     "Имена в архиве не длиннее 63 знаков, а у этого файла или его папки имя длиннее. "
     "Переименуйте его покороче."},
    {PackText::NameNotAnsi, TMatch::Whole, true,
     "В имени есть знаки, которых нет в кириллической кодировке архива (Windows-1251). "
     "Переименуйте файл или папку, оставив русские и латинские буквы, цифры и обычные знаки."},
    {PackText::NameNotKept, TMatch::Whole, true,
     "В имени есть обратная косая черта или оно равно «..»: при распаковке получился бы другой "
     "путь. Переименуйте файл или папку."},
    {PackText::CatalogueFull, TMatch::Whole, true,
     "В оглавлении архива уже предельное число папок или файлов: ещё один не поместится. "
     "Добавьте меньше файлов."},
    {PackText::NameClash, TMatch::Whole, true,
     "Архив уже распаковывает по этому пути другой файл или папку: новый файл встал бы на его "
     "место. Переименуйте новый файл."},
    {PackText::FolderShared, TMatch::Whole, true,
     "Папка этого файла в архиве доступна по двум путям: новый файл появился бы в обоих местах. "
     "Положите его в другую папку."},
    {PackText::GroupLinkOverlap, TMatch::Whole, true,
     "Ссылка на папку этого файла лежит в оглавлении там же, где другая часть архива: изменить "
     "её, не испортив ту часть, нельзя, поэтому файл не добавлен."},
}};

// The packer's own errors, and the shared ones whose meaning differs when packing.
constexpr std::array<TPackHelp, 5> ErrorHelps{{
    {PackText::TooLargeForArchive, TMatch::Whole, true,
     "Архив PKG не может быть больше 2 ГБ, а с этим файлом стал бы. Упакуйте файл поменьше или "
     "уменьшите его."},
    {PackText::TooLargeForZl, TMatch::Whole, true,
     "Файл ZL вмещает меньше 256 МБ: этот файл слишком велик для него."},
    {PackText::EmptyForZl, TMatch::Whole, true,
     "Файл пуст: пустой файл ZL не прочитать обратно. Выберите файл с содержимым."},
    {ErrorText::ReplacesInput, TMatch::Whole, false,
     "Результат записался бы поверх того, что упаковывается. Выберите для него другое имя."},
    {ErrorText::ReadBeyondEof, TMatch::Whole, false,
     "Файл оказался короче, чем был при начале упаковки, или архив повреждён: возможно, файл "
     "меняла другая программа. Закройте её и повторите."},
}};

// The three ways differ in what may surround the row's Text: nothing, something after it, or
// something before it.
bool Matches(const TPackHelp& row, std::string_view text) {
    switch (row.Match) {
    case TMatch::Whole:
        return text == row.Text;
    // The figure or path after the start is not examined, so a note that is just the start matches
    // too.
    case TMatch::Start:
        return text.starts_with(row.Text);
    // PackNoteHelp relies on this test when it cuts the ending off to get at the reason.
    case TMatch::End:
        return text.ends_with(row.Text);
    }
    // Each enumerator has returned above; this gives a value outside them a result, no match.
    return false;
}

// The size is a parameter because the two tables differ in length. The table is taken by reference
// since the result points into it; the tables last as long as the program, so the pointer stays
// valid.
template <std::size_t N>
const TPackHelp* Find(const std::array<TPackHelp, N>& table, std::string_view text) {
    // Rows are tried from the top and the first match is taken, so order matters if a text fits
    // two rows, such as one by its start and one by its end.
    for (const TPackHelp& row : table)
        if (Matches(row, text))
            return &row;
    // Null means the text is unknown, and callers must check for it before reading the row.
    return nullptr;
}

} // namespace

// The note is matched exactly as given: unlike PackErrorHelp, this does not strip full stops, so a
// stop added to a whole-text note makes it unknown.
std::string PackNoteHelp(std::string_view note) {
    const TPackHelp* row = Find(NoteHelps, note);
    if (row == nullptr)
        return {};
    // Copied into a string because the reason's explanation may be added to it.
    std::string help(row->Help);
    // A note whose reason comes first explains the reason too.
    if (row->Match == TMatch::End) {
        // The match by the end guarantees that the note is at least as long as Text, so the
        // subtraction cannot wrap. With a reason of 12 characters before a Text of 20, the note
        // has 32 and the first 12 are kept.
        std::string_view reason = note.substr(0, note.size() - row->Text.size());
        // ErrorHelp strips full stops but not spaces, so a space left between the reason and the
        // ending would keep a whole-text key from matching.
        while (!reason.empty() && reason.back() == ' ')
            reason.remove_suffix(1);
        // The reason is looked up among the run's errors. One that ErrorHelp does not know adds
        // nothing, and the row's own help stands alone.
        if (const std::string more = ErrorHelp(reason); !more.empty())
            help += " " + more;
    }
    return help;
}

// Uses the same lookup as PackNoteHelp, so a note's explanation and its place in the count of
// files left out come from one row.
bool NoteLeavesFileOut(std::string_view note) {
    const TPackHelp* row = Find(NoteHelps, note);
    // An unknown note gives false, so the window's total of unpacked files does not include it.
    return row != nullptr && row->LeftOut;
}

// The packing table is asked before the general one because ReplacesInput and ReadBeyondEof stand
// in both, with different advice. In the other order the packing wording for them would not be
// reached.
std::string PackErrorHelp(std::string_view text) {
    // Find compares these rows as whole texts, so the stops have to go before it is called, not
    // just inside ErrorHelp.
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    if (const TPackHelp* row = Find(ErrorHelps, text))
        return std::string(row->Help);
    // Errors that mean the same in both directions, such as a full disk, get their general
    // explanation here, and a text unknown there as well gives an empty string.
    return ErrorHelp(text);
}

} // namespace dorvane
