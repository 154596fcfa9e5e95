// The Russian explanations of the run's error texts, and what to try for each.
#include "window/ErrorHelp.h"

#include "platform/RunError.h"

#include <array>
#include <utility>

namespace dorvane {

namespace {

// By the error's text, or by its start for texts that carry a figure.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> Helps{{
    {ErrorText::FileNotFound, "Файл или папка не найдены. Проверьте путь и имя файла."},
    {ErrorText::InvalidFilename,
     "Путь указан неверно или слишком длинный, либо одной из его папок нет. Выберите файл "
     "кнопкой «...» или укажите папку с путём покороче."},
    {ErrorText::TooManyOpenFiles,
     "Система не даёт открыть ещё один файл. Закройте другие программы и повторите."},
    {ErrorText::AccessDenied,
     "Нет прав на чтение или запись: файл только для чтения, занят другой программой или папка "
     "защищена. Выберите другую папку или снимите защиту с файла."},
    {ErrorText::ReadBeyondEof,
     "Файл короче, чем в нём записано: это не архив PKG, или он повреждён, или загружен не до "
     "конца. Если это файл ZL, выберите «Файл ZL:»."},
    {ErrorText::DiskFull, "На диске не хватило места. Освободите место или выберите другой диск."},
    {ErrorText::CannotCreateDir,
     "Не удалось создать папку: на её месте уже есть файл, или нет прав. Выберите другую папку."},
    {ErrorText::RangeCheck,
     "В архиве указаны места или размеры за его пределами: архив повреждён или это не архив "
     "PKG."},
    {ErrorText::IntegerOverflow,
     "В архиве указаны слишком большие размеры: архив повреждён или это не архив PKG."},
    {ErrorText::OutOfMemory, "Не хватило памяти. Закройте другие программы и повторите."},
    {ErrorText::NotZl, "Файл не начинается как файл ZL. Если это архив PKG, выберите «Файл PKG:»."},
    {ErrorText::DamagedData,
     "Сжатые данные повреждены и не распаковываются. Возьмите неповреждённую копию файла."},
    {ErrorText::ReplacesInput,
     "Файл распаковался бы поверх самого себя. Выберите другую папку для распаковки."},
    {ErrorText::NotPlainFile,
     "Это не обычный файл (устройство, канал или ссылка), его нельзя ни читать, ни заменять. "
     "Выберите обычный файл."},
    {ErrorText::LinkAtFolder,
     "На месте папки архива стоит ссылка, и по ней файлы ушли бы в другое место. Удалите "
     "ссылку или выберите другую папку для распаковки."},
    {"I/O error ",
     "Система сообщила об ошибке ввода-вывода с этим кодом. Проверьте диск и повторите."},
    {"Incomplete files: ",
     "Столько файлов архива повреждены или обрезаны: они записаны, но их концы заполнены "
     "нулями (строки BAD в журнале). Остальные файлы распакованы. Возьмите целую копию "
     "архива."},
    {"Not enough free space: ",
     "Распакованные файлы не поместятся на диск; ничего не записано. Освободите место, выберите "
     "другой диск или отметьте только нужные файлы."},
}};

} // namespace

// The first matching row wins, and its help is copied out, so the result does not depend on how
// long the argument's characters live.
std::string ErrorHelp(std::string_view text) {
    // Full stops go before any comparison because whole-text keys are compared exactly: "X." and
    // "X.." are both looked up as "X". A text of nothing but stops becomes empty and matches no
    // row.
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    // Where a text could match two rows, the earlier one decides, so a narrower key belongs above
    // a broader one.
    for (const auto& [key, help] : Helps) {
        // The trailing space is the mark of a key that is matched by its start. A whole-text key
        // must therefore not end in a space, and no key may be empty, since back() needs a
        // character.
        const bool prefix = key.back() == ' ';
        // For "I/O error 112" the first 10 characters equal the key "I/O error ". substr stops at
        // the text's end, so a text shorter than the key compares unequal instead of throwing.
        if (prefix ? text.substr(0, key.size()) == key : text == key)
            return std::string(help);
    }
    // Callers test for the empty string to leave the explanation out.
    return {};
}

std::string TestErrorHelp(std::string_view text) {
    // A test writes nothing: its damaged files are only named.
    if (text.starts_with("Incomplete files: "))
        return "Столько файлов архива повреждены или обрезаны (строки BAD в журнале); ничего не "
               "записано. Распакованные из этого архива, они будут дополнены нулями. Возьмите "
               "целую копию архива.";
    return ErrorHelp(text);
}

} // namespace dorvane
