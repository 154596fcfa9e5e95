// The contents pane's list: rows from the model's filter, texts as the model gives them, and the
// user's clicks and keys on check boxes and groups.
#include "winui/ContentsList.h"

#include "archive/WindowOps.h"
#include "platform/TextWindows.h"
#include "run/RunTexts.h"
#include "window/WindowTexts.h"
#include "winui/Scaling.h"
#include "winui/TextMeasure.h"

#include <algorithm>

namespace dorvane::win {

namespace {

// What marks a group's row, open or closed, before its name: plain signs, which the window's
// bitmap font has (it has no triangles).
constexpr std::wstring_view OpenMark = L"- ";
constexpr std::wstring_view ClosedMark = L"+ ";
// The check boxes' images at 100%.
constexpr int DesignBoxSize = 16;

// A check box drawn by the system, unchecked, checked or partly checked, into the image list
// of `size` x `size` images.
void AddBox(HIMAGELIST list, int size, UINT state) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(nullptr, screen);
    HGDIOBJ was = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    // The box's margins as at 100% (2 pixels left and top, 1 right and bottom), scaled.
    const int margin = size / 8;
    RECT box{margin, margin, size - margin / 2, size - margin / 2};
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    SelectObject(dc, was);
    DeleteDC(dc);
    ImageList_Add(list, bitmap, nullptr);
    DeleteObject(bitmap);
}

} // namespace

void TContentsList::Attach(HWND list, int dpi) {
    List = list;
    SendMessageW(List, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    constexpr std::string_view headers[Columns] = {texts::NameColumn, texts::KindColumn,
                                                   texts::SizeColumn, texts::PackedColumn,
                                                   texts::AddressColumn};
    for (int c = 0; c < Columns; ++c) {
        std::wstring header = Wide(headers[c]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = c == Name || c == Kind ? LVCFMT_LEFT : LVCFMT_RIGHT;
        column.cx = 60; // fitted below
        column.pszText = header.data();
        column.iSubItem = c;
        SendMessageW(List, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&column));
    }
    SetDpi(dpi);
    // The boxes are the model's: the list asks for them as it draws a row.
    SendMessageW(List, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    FitColumns();
    Rebuild();
}

void TContentsList::SetDpi(int dpi) {
    Dpi = dpi;
    if (List == nullptr)
        return;
    const int size = BoxSize();
    TImageList checks(ImageList_Create(size, size, ILC_COLOR32, 3, 0));
    AddBox(checks.get(), size, DFCS_BUTTONCHECK | DFCS_FLAT);
    AddBox(checks.get(), size, DFCS_BUTTONCHECK | DFCS_FLAT | DFCS_CHECKED);
    AddBox(checks.get(), size, DFCS_BUTTON3STATE | DFCS_FLAT | DFCS_CHECKED);
    // The list keeps drawing with the old images until it has the new ones.
    SendMessageW(List, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(checks.get()));
    Checks = std::move(checks);
    FitColumns();
}

int TContentsList::BoxSize() const {
    return Scaled(DesignBoxSize, Dpi);
}

void TContentsList::FitColumns() {
    if (List == nullptr)
        return;
    const TTextMeasure measure(List);
    const auto width = [&measure](std::string_view text) { return measure.Width(text); };
    // Each column but the name's as wide as its header or its widest value in this archive,
    // whatever the font; the name's takes what is left, as the Qt window's does. A header pads
    // its text more than a cell does.
    const int margin = Scaled(8, Dpi), headerMargin = Scaled(16, Dpi);
    const auto column = [&](std::string_view header, int widest) {
        return std::max(width(header) + headerMargin, widest + margin);
    };
    // The kinds this archive has, and its largest size: a packed size has no more digits than
    // its size, give or take a compressed item that did not shrink.
    int kinds = 0;
    std::uint32_t largest = 0;
    std::vector<bool> seen;
    for (std::uint32_t e = 0; e < Model.Contents().Count(); ++e) {
        const TContentsEntry& entry = Model.Contents().Entry(e);
        largest = std::max(largest, entry.Size);
        const auto kind = static_cast<std::size_t>(entry.Kind);
        if (kind >= seen.size())
            seen.resize(kind + 1);
        if (!seen[kind]) {
            seen[kind] = true;
            kinds = std::max(kinds, width(Model.CellText(e, TContentsColumn::Kind)));
        }
    }
    const int sizes = width(RussianNumber(largest));
    int hexDigit = 0;
    for (const char digit : std::string_view("0123456789ABCDEF"))
        hexDigit = std::max(hexDigit, width(std::string(1, digit)));
    const int fitted[Columns] = {
        0, column(texts::KindColumn, kinds), column(texts::SizeColumn, sizes),
        column(texts::PackedColumn, sizes), column(texts::AddressColumn, 8 * hexDigit)};
    const int nameLeast = BoxSize() + width("WWWW");
    RECT client{};
    GetClientRect(List, &client);
    // The client leaves out a vertical scroll bar only while one shows: room is kept for it.
    const bool scrolls = (GetWindowLongW(List, GWL_STYLE) & WS_VSCROLL) != 0;
    int name = client.right - (scrolls ? 0 : MetricFor(SM_CXVSCROLL, Dpi));
    for (int c = Kind; c < Columns; ++c) {
        SendMessageW(List, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), fitted[c]);
        name -= fitted[c];
    }
    SendMessageW(List, LVM_SETCOLUMNWIDTH, Name, std::max(name, nameLeast));
}

bool TContentsList::IsOpen(std::uint32_t entry) const {
    // With a filter text every group shows what it holds.
    if (!Model.Filter().Text().empty())
        return true;
    return entry < Expanded.size() && Expanded[entry];
}

void TContentsList::Rebuild() {
    const TContents& contents = Model.Contents();
    // Other contents: what was opened belonged to the archive before.
    if (Expanded.size() != contents.Count())
        Expanded.assign(contents.Count(), false);
    Rows = Model.Filter().Rows(
        Model.Filter().Text().empty() ? Expanded : std::vector<bool>(contents.Count(), true));
    if (!contents.ErrorText().empty())
        Rows.push_back(contents.Count());
    if (List == nullptr)
        return;
    SendMessageW(List, LVM_SETITEMCOUNT, Rows.size(), 0);
    RedrawAll();
}

void TContentsList::RedrawAll() {
    if (!Rows.empty())
        SendMessageW(List, LVM_REDRAWITEMS, 0, static_cast<LPARAM>(Rows.size() - 1));
    InvalidateRect(List, nullptr, FALSE);
}

bool TContentsList::IsGroupRow(std::size_t row) const {
    return row < Rows.size() && Rows[row] < Model.Contents().Count() &&
           !Model.Filter().VisibleChildren(static_cast<std::int32_t>(Rows[row])).empty();
}

int TContentsList::CheckImage(std::uint32_t entry) const {
    switch (Model.Choice().Check(static_cast<std::int32_t>(entry))) {
    case TCheck::Checked:
        return 2;
    case TCheck::Partial:
        return 3;
    case TCheck::Unchecked:
        break;
    }
    return 1;
}

std::wstring TContentsList::CellText(std::size_t row, int column) {
    if (row >= Rows.size())
        return {};
    const TContents& contents = Model.Contents();
    const std::uint32_t entry = Rows[row];
    if (entry >= contents.Count())
        return column == Name
                   ? Wide(std::string(texts::ContentsError) + ShownText(contents.ErrorText()))
                   : std::wstring();
    std::wstring text = Wide(Model.CellText(entry, static_cast<TContentsColumn>(column)));
    if (column == Name && IsGroupRow(row))
        text.insert(0, IsOpen(entry) ? OpenMark : ClosedMark);
    return text;
}

int TContentsList::CurrentRow() const {
    return static_cast<int>(
        SendMessageW(List, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void TContentsList::MakeCurrent(std::size_t row) {
    LVITEMW clear{};
    clear.stateMask = LVIS_SELECTED;
    SendMessageW(List, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
    LVITEMW item{};
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(List, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    SendMessageW(List, LVM_ENSUREVISIBLE, row, FALSE);
}

void TContentsList::SetOpen(std::size_t row, bool open) {
    if (!IsGroupRow(row) || IsOpen(Rows[row]) == open || !Model.Filter().Text().empty())
        return;
    const std::uint32_t entry = Rows[row];
    Expanded[entry] = open;
    Rebuild();
    // The group's row stays the current one.
    for (std::size_t r = 0; r < Rows.size() && List != nullptr; ++r)
        if (Rows[r] == entry) {
            MakeCurrent(r);
            break;
        }
}

void TContentsList::ToggleCheck(std::size_t row) {
    if (row >= Rows.size() || Rows[row] >= Model.Contents().Count())
        return;
    const std::uint32_t entry = Rows[row];
    // A partly checked group becomes checked whole.
    Model.CheckEntry(entry,
                     Model.Choice().Check(static_cast<std::int32_t>(entry)) != TCheck::Checked);
    // The boxes above and below it change with it.
    if (List != nullptr)
        RedrawAll();
}

void TContentsList::EnterPressed() {
    const int row = CurrentRow();
    if (row >= 0 && IsGroupRow(static_cast<std::size_t>(row)))
        SetOpen(static_cast<std::size_t>(row), !IsOpen(Rows[static_cast<std::size_t>(row)]));
}

void TContentsList::OnClick(const NMITEMACTIVATE& click, bool twice) {
    LVHITTESTINFO hit{};
    hit.pt = click.ptAction;
    SendMessageW(List, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.iItem < 0 || hit.iSubItem != Name)
        return;
    const auto row = static_cast<std::size_t>(hit.iItem);
    if ((hit.flags & LVHT_ONITEMSTATEICON) != 0) {
        ToggleCheck(row);
        return;
    }
    if (!IsGroupRow(row))
        return;
    if (twice) {
        SetOpen(row, !IsOpen(Rows[row]));
        return;
    }
    // A click on the mark before the name opens or closes the group.
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageW(List, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
    const int markWidth = TTextMeasure(List).Width(IsOpen(Rows[row]) ? OpenMark : ClosedMark);
    if (hit.pt.x >= label.left && hit.pt.x < label.left + markWidth + 6)
        SetOpen(row, !IsOpen(Rows[row]));
}

void TContentsList::OnKey(WORD key) {
    const int row = CurrentRow();
    if (row < 0)
        return;
    const auto r = static_cast<std::size_t>(row);
    switch (key) {
    case VK_SPACE:
        ToggleCheck(r);
        break;
    case VK_LEFT:
        SetOpen(r, false);
        break;
    case VK_RIGHT:
        SetOpen(r, true);
        break;
    default:
        break;
    }
}

bool TContentsList::OnNotify(const NMHDR& header, LRESULT& result) {
    result = 0;
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header)).item;
        if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= Rows.size())
            return true;
        const auto row = static_cast<std::size_t>(item.iItem);
        const std::uint32_t entry = Rows[row];
        const bool real = entry < Model.Contents().Count();
        if ((item.mask & LVIF_TEXT) != 0 && item.cchTextMax > 0) {
            Drawn = CellText(row, item.iSubItem);
            const std::size_t n =
                std::min(Drawn.size(), static_cast<std::size_t>(item.cchTextMax - 1));
            Drawn.copy(item.pszText, n);
            item.pszText[n] = L'\0';
        }
        if ((item.mask & LVIF_INDENT) != 0)
            item.iIndent = real ? static_cast<int>(Model.Contents().Entry(entry).Depth) : 0;
        if ((item.mask & LVIF_STATE) != 0 && item.iSubItem == Name) {
            item.state = real ? INDEXTOSTATEIMAGEMASK(CheckImage(entry)) : 0;
            item.stateMask |= LVIS_STATEIMAGEMASK;
        }
        return true;
    }
    case NM_CLICK:
    case NM_DBLCLK:
        OnClick(reinterpret_cast<const NMITEMACTIVATE&>(header), header.code == NM_DBLCLK);
        return true;
    case LVN_KEYDOWN:
        OnKey(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
        return true;
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (change.iItem >= 0 && static_cast<std::size_t>(change.iItem) < Rows.size() &&
            (change.uNewState & LVIS_FOCUSED) != 0 && (change.uOldState & LVIS_FOCUSED) == 0)
            Model.EntryChosen(Rows[static_cast<std::size_t>(change.iItem)]);
        return true;
    }
    default:
        return false;
    }
}

} // namespace dorvane::win
