// The Windows window's contents pane: the list an archive fills, its groups, filter and check
// boxes, the preview, the option to keep existing files, several files dropped at once, and
// what rows dragged out are made of.
#include "tests/winui/WindowDriving.h"

#include "platform/TextWindows.h"
#include "run/RunTexts.h"
#include "window/ErrorHelp.h"
#include "winui/DragOut.h"
#include "winui/TextMeasure.h"

#include <commctrl.h>
#include <gtest/gtest.h>

using namespace dorvane;
using namespace dorvane::fixtures;
using namespace dorvane::win;
using namespace dorvane::win::test;

namespace {

// a.txt, dir/{b.txt, c.bin}, z.dat.
TEntry SmallTree() {
    return Group("", {Stored("a.txt", "alpha"),
                      Group("dir", {Stored("b.txt", "beta"), Compressed("c.bin", TextData(5000))}),
                      Stored("z.dat", "zz")});
}

// A 2 x 1 picture as a BMP file: 24 bits a pixel, rows padded to 4 bytes.
TBytes TinyBitmap() {
    TBytes b(54 + 8, 0);
    const auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2); // width
    put32(22, 1); // height
    b[26] = 1;    // planes
    b[28] = 24;   // bits a pixel
    put32(34, 8);
    b[54] = 0xFF; // a blue pixel, then a red one
    b[59] = 0xFF;
    return b;
}

class ContentsPane : public ::testing::Test {
protected:
    TTestFolder Dir;
    TBoxLog Boxes;
    TMainWindow Form{TestServices(Boxes)};

    void SetUp() override { Boxes.Window = &Form; }
    HWND C(TControl control) const { return Form.Control(control); }
    HWND List() const { return C(TControl::tvContents); }
    int RowCount() const { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }
    // A cell's text as the list view itself hands it out.
    std::wstring Cell(int row, int column) const {
        wchar_t text[260] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return text;
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (int row = 0; row < RowCount(); ++row)
            names.push_back(Cell(row, 0));
        return names;
    }
    int Indent(int row) const {
        LVITEMW item{};
        item.mask = LVIF_INDENT;
        item.iItem = row;
        SendMessageW(List(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        return item.iIndent;
    }
    // The row's check box: 1 unchecked, 2 checked, 3 partly checked.
    int Box(int row) const {
        return static_cast<int>(
            (SendMessageW(List(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) &
             LVIS_STATEIMAGEMASK) >>
            12);
    }
    // The row made the current one, as a click on it does.
    void Choose(int row) {
        LVITEMW item{};
        item.state = LVIS_FOCUSED | LVIS_SELECTED;
        item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
        SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
    }
    // A key pressed in the list, as the program's loop hands it over.
    void Key(WPARAM key) {
        SetFocus(List());
        Deliver(Form, List(), WM_KEYDOWN, key);
    }
    void TakeArchive(const TEntry& root, const std::wstring& name = L"in.pkg") {
        WriteBytes(Dir / name, BuildArchive(root).Bytes);
        ASSERT_TRUE(Form.TakePath(Dir / name));
    }
};

TEST_F(ContentsPane, AnArchiveFillsTheListWithTheModelsTexts) {
    EXPECT_EQ(RowCount(), 0);
    TakeArchive(SmallTree());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"a.txt", L"+ dir", L"z.dat"}));
    EXPECT_EQ(Cell(0, 1), L"файл");
    EXPECT_EQ(Cell(0, 2), L"5");
    EXPECT_EQ(Cell(0, 3), L"5");
    EXPECT_EQ(Cell(1, 1), L"папка");
    EXPECT_EQ(Cell(1, 2), L""); // a group has no size, nor a packed one
    EXPECT_EQ(Cell(1, 3), L"");
    for (int row : {0, 2}) {
        const std::wstring address = Cell(row, 4);
        EXPECT_EQ(address.size(), 8u) << row;
        EXPECT_EQ(address.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos) << row;
    }
    EXPECT_NE(Cell(0, 4), Cell(2, 4));
    EXPECT_EQ(Box(0), 1);

    // The group opened by the Right key, its rows indented below it; Left closes it.
    Choose(1);
    Key(VK_RIGHT);
    EXPECT_EQ(Names(),
              (std::vector<std::wstring>{L"a.txt", L"- dir", L"b.txt", L"c.bin", L"z.dat"}));
    EXPECT_EQ(Indent(0), 0);
    EXPECT_EQ(Indent(2), 1);
    EXPECT_EQ(Indent(3), 1);
    EXPECT_EQ(Cell(3, 1), L"сжатый файл");
    EXPECT_EQ(Cell(3, 2), Wide(RussianNumber(5000)));
    EXPECT_NE(Cell(3, 3), L""); // read as the row is drawn
    Key(VK_LEFT);
    EXPECT_EQ(RowCount(), 3);
    // Enter opens it too, and presses no unpack button.
    Choose(1);
    Key(VK_RETURN);
    EXPECT_EQ(RowCount(), 5);
    EXPECT_TRUE(Boxes.Seen.empty());
    EXPECT_TRUE(Form.Runner().Stopped());
}

TEST_F(ContentsPane, TheFilterNarrowsTheRowsWithEveryGroupOpen) {
    TakeArchive(SmallTree());
    const struct {
        const wchar_t* Filter;
        std::vector<std::wstring> Names;
    } cases[] = {
        {L"B.T", {L"- dir", L"b.txt"}},
        {L"*.dat", {L"z.dat"}},
        {L"nothing", {}},
        {L"", {L"a.txt", L"+ dir", L"z.dat"}},
    };
    for (const auto& c : cases) {
        SetWindowTextW(C(TControl::edtFilter), c.Filter);
        EXPECT_EQ(Names(), c.Names) << Utf8(c.Filter);
    }
}

TEST_F(ContentsPane, ACatalogueThatCannotBeReadShowsWhyInARow) {
    WriteBytes(Dir / L"bad.pkg", ToBytes("PKG-ish"));
    ASSERT_TRUE(Form.TakePath(Dir / L"bad.pkg"));
    ASSERT_EQ(RowCount(), 1);
    const std::wstring prefix = L"Не удалось прочитать содержимое архива: ";
    EXPECT_EQ(Cell(0, 0).rfind(prefix, 0), 0u) << Utf8(Cell(0, 0));
    EXPECT_GT(Cell(0, 0).size(), prefix.size());
    EXPECT_EQ(Box(0), 0); // no check box on it
    Choose(0);
    EXPECT_NE(TextOf(C(TControl::pnlPreview)), L"");
}

TEST_F(ContentsPane, CheckedRowsAreAllARunUnpacks) {
    TakeArchive(SmallTree());
    Choose(0);
    Key(VK_SPACE);
    EXPECT_EQ(Box(0), 2);
    EXPECT_EQ(Box(1), 1);
    // One file of the group checked: the group is partly checked; Space again clears it.
    Choose(1);
    Key(VK_RIGHT);
    Choose(2);
    Key(VK_SPACE);
    EXPECT_EQ(Box(1), 3);
    EXPECT_EQ(Box(2), 2);
    Key(VK_SPACE);
    EXPECT_EQ(Box(1), 1);
    // A partly checked group clicked becomes checked whole.
    Key(VK_SPACE);
    Form.ContentsList().ToggleCheck(1);
    EXPECT_EQ(Box(1), 2);
    EXPECT_EQ(Box(3), 2);
    Form.ContentsList().ToggleCheck(1);
    EXPECT_EQ(Box(2), 1);

    SetWindowTextW(C(TControl::edtDest), (Dir / L"out").c_str());
    Click(C(TControl::btnUnPack));
    EXPECT_EQ(ReadBytes(Dir / L"out\\a.txt"), ToBytes("alpha"));
    EXPECT_FALSE(fs::exists(fs::path(Dir / L"out\\z.dat")));
    EXPECT_FALSE(fs::exists(fs::path(Dir / L"out\\dir")));
}

TEST_F(ContentsPane, KeepingExistingFilesLeavesThemAsTheyWere) {
    TakeArchive(SmallTree());
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        fs::remove_all(fs::path(Dir / L"out"));
        fs::create_directory(fs::path(Dir / L"out"));
        WriteBytes(Dir / L"out\\a.txt", ToBytes("old"));
        if (keep != IsChecked(C(TControl::chkKeep)))
            Click(C(TControl::chkKeep));
        SetWindowTextW(C(TControl::edtDest), (Dir / L"out").c_str());
        Click(C(TControl::btnUnPack));
        EXPECT_EQ(ReadBytes(Dir / L"out\\a.txt"), ToBytes(keep ? "old" : "alpha"));
        EXPECT_EQ(ReadBytes(Dir / L"out\\z.dat"), ToBytes("zz"));
    }
}

TEST_F(ContentsPane, ThePreviewShowsTheCurrentRow) {
    TBytes binary(100, 0);
    binary[0] = 'M';
    TBytes broken = TinyBitmap();
    broken.resize(20); // a bitmap's signature, not its picture
    TakeArchive(Group("", {Stored("a.txt", "line one\nline two"), Stored("b.bin", binary),
                           Stored("c.bmp", TinyBitmap()), Stored("d.bmp", broken)}));
    HWND preview = C(TControl::pnlPreview);
    const auto faceOf = [preview] {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(preview, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
        return std::wstring(font.lfFaceName);
    };
    Choose(0);
    EXPECT_EQ(TextOf(preview), L"line one\r\nline two");
    EXPECT_NE(faceOf(), L"Courier New");
    Choose(1);
    EXPECT_EQ(TextOf(preview).rfind(L"00000000  4D 00 00", 0), 0u) << Utf8(TextOf(preview));
    EXPECT_EQ(faceOf(), L"Courier New");
    EXPECT_FALSE(Form.Preview().ShowsPicture());
    // A picture the system decodes is drawn in the text's place; one it cannot is a hex dump.
    {
        const TComApartment com;
        Choose(2);
        EXPECT_TRUE(Form.Preview().ShowsPicture());
        EXPECT_FALSE(IsWindowVisible(preview) && IsWindowVisible(Form.Handle()));
        EXPECT_EQ(TextOf(preview), L"");
        Choose(3);
        EXPECT_FALSE(Form.Preview().ShowsPicture());
        EXPECT_EQ(TextOf(preview).rfind(L"00000000  42 4D", 0), 0u) << Utf8(TextOf(preview));
    }
    Choose(0);
    EXPECT_EQ(TextOf(preview), L"line one\r\nline two");
}

// The width of `text` in the font `window` draws with.
int TextWidth(HWND window, const std::wstring& text) {
    return TTextMeasure(window).Width(text);
}

TEST_F(ContentsPane, TheColumnsFitThePaneAndTheNameTakesWhatIsLeft) {
    const auto widths = [this] {
        std::vector<int> w;
        for (int c = 0; c < 5; ++c)
            w.push_back(static_cast<int>(SendMessageW(List(), LVM_GETCOLUMNWIDTH, c, 0)));
        return w;
    };
    const auto room = [this] {
        RECT client{};
        GetClientRect(List(), &client);
        return static_cast<int>(client.right);
    };
    // Every value shows whole: the widest kind, the largest size, an address.
    const auto showWhole = [&](int largest) {
        const std::vector<int> w = widths();
        EXPECT_GT(w[1], TextWidth(List(), Cell(0, 1)));
        EXPECT_GT(w[1], TextWidth(List(), Cell(RowCount() - 1, 1)));
        EXPECT_GT(w[2], TextWidth(List(), Wide(RussianNumber(largest))));
        EXPECT_GT(w[3], TextWidth(List(), Wide(RussianNumber(largest))));
        EXPECT_GT(w[4], TextWidth(List(), Cell(0, 4)));
    };
    // At the window's own size nothing runs off to the right, and only a scroll bar's room is
    // left over.
    TakeArchive(Group("", {Stored("a.txt", "alpha"), Group("dir", {Stored("b.txt", "beta")})}));
    showWhole(5);
    std::vector<int> before = widths();
    const auto sum = [](const std::vector<int>& w) { return w[0] + w[1] + w[2] + w[3] + w[4]; };
    EXPECT_LE(sum(before), room());
    EXPECT_GE(sum(before), room() - GetSystemMetrics(SM_CXVSCROLL));
    // A narrower window takes its share from the name's column only.
    RECT frame{};
    GetWindowRect(Form.Handle(), &frame);
    SetWindowPos(Form.Handle(), nullptr, 0, 0, frame.right - frame.left - 20,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<int> after = widths();
    EXPECT_EQ(after[0], before[0] - 10);
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(after[c], before[c]) << c;
    // Another archive with larger items: the size columns widen for them.
    TakeArchive(Group("", {Compressed("big.bin", TextData(1234567)), Group("dir", {})}),
                L"big.pkg");
    showWhole(1234567);
    EXPECT_GT(widths()[1], after[1]); // for "сжатый файл" too
    EXPECT_GT(widths()[2], after[2]);
}

TEST_F(ContentsPane, ADamagedItemsErrorIsBrokenIntoLinesThatFitThePreview) {
    TArchive archive = BuildArchive(Group("", {Compressed("bad.txt", TextData(200000))}));
    const std::size_t at = archive.Places["bad.txt"].DataAt;
    for (std::size_t i = 20; i < 40; ++i)
        archive.Bytes[at + i] ^= 0x5A;
    WriteBytes(Dir / L"in.pkg", archive.Bytes);
    ASSERT_TRUE(Form.TakePath(Dir / L"in.pkg"));
    Choose(0);
    HWND preview = C(TControl::pnlPreview);
    const std::wstring shown = TextOf(preview);
    RECT room{};
    SendMessageW(preview, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    std::vector<std::wstring> lines;
    for (std::size_t from = 0;;) {
        const std::size_t end = shown.find(L"\r\n", from);
        lines.push_back(shown.substr(from, end - from));
        if (end == std::wstring::npos)
            break;
        from = end + 2;
    }
    ASSERT_GE(lines.size(), 4u) << Utf8(shown); // the error, a blank line, its explanation
    EXPECT_EQ(Utf8(lines[0]), "Damaged compressed data.");
    EXPECT_EQ(lines[1], L"");
    for (const std::wstring& line : lines)
        EXPECT_LE(TextWidth(preview, line), room.right - room.left) << Utf8(line);
    // Only spaces became line breaks: every word of the explanation is there, in order.
    std::wstring words;
    for (std::size_t i = 2; i < lines.size(); ++i)
        words += (i == 2 ? L"" : L" ") + lines[i];
    EXPECT_EQ(Utf8(words), ErrorHelp("Damaged compressed data."));
}

// Several files dropped at once are unpacked at once, each archive into its own folder.
TEST_F(ContentsPane, TwoArchivesDroppedAreEachUnpackedIntoItsOwnFolder) {
    WriteBytes(Dir / L"one.pkg", BuildArchive(Group("", {Stored("a.txt", "alpha")})).Bytes);
    WriteBytes(Dir / L"two.pkg", BuildArchive(Group("", {Stored("b.txt", "beta")})).Bytes);
    SetWindowTextW(C(TControl::edtDest), (Dir / L"out").c_str());
    SendMessageW(Form.Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({Dir / L"one.pkg", Dir / L"two.pkg"})), 0);
    EXPECT_EQ(ReadBytes(Dir / L"out\\one\\a.txt"), ToBytes("alpha"));
    EXPECT_EQ(ReadBytes(Dir / L"out\\two\\b.txt"), ToBytes("beta"));
    ASSERT_EQ(Boxes.Seen.size(), 1u); // one summary
    EXPECT_EQ(Boxes.Seen[0].Box.Text, L"Распаковка завершена");
}

TEST(DragOut, TheDropListNamesEveryPathAndTheFoldersGoWithTheirOwner) {
    const std::vector<std::wstring> paths = {L"C:\\temp\\x\\a.txt", L"C:\\temp\\x\\папка"};
    const TGlobal list(MakeDropList(paths));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(DropListPaths(static_cast<HDROP>(list.get())), paths);

    std::wstring made;
    {
        TTempFolders folders;
        made = folders.Make();
        ASSERT_FALSE(made.empty());
        EXPECT_NE(folders.Make(), made);
        EXPECT_TRUE(fs::is_directory(fs::path(made)));
        WriteBytes(made + L"\\inside.txt", ToBytes("x"));
    }
    EXPECT_FALSE(fs::exists(fs::path(made)));
}

} // namespace
