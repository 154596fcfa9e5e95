// The archive's contents as the native window's list: a virtual list view whose rows are the
// filter's flat tree, with check boxes, open and closed groups, and the model's column texts.
#pragma once

#include "window/WindowModel.h"
#include "winui/Handles.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace dorvane::win {

// An image list, destroyed with its owner.
using TImageList =
    std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, THandleRelease<ImageList_Destroy>>;

// The list of the contents pane. It draws what the window model holds and hands the user's
// clicks and keys back to it; it keeps only which groups are open.
class TContentsList {
public:
    // The columns, as the model's texts name them.
    enum TColumn { Name, Kind, Size, Packed, Address, Columns };

    explicit TContentsList(TWindowModel& model) : Model(model) {}

    // Takes the list view made for it (LVS_REPORT | LVS_OWNERDATA): its columns and check boxes,
    // sized for `dpi`.
    void Attach(HWND list, int dpi);
    // The window moved to a screen of another DPI: the check boxes and the columns follow.
    void SetDpi(int dpi);
    // The check boxes' images' side, in pixels.
    int BoxSize() const;
    // The contents were read anew or filtered: the rows are made again.
    void Rebuild();
    // The list was sized: the name's column takes what the others leave.
    void FitColumns();

    // A WM_NOTIFY from the list: true when taken, with what to answer in `result`.
    bool OnNotify(const NMHDR& header, LRESULT& result);
    // Enter in the list (the window's dialog keys would press the unpack button): opens or
    // closes the current row's group.
    void EnterPressed();

    // The rows as shown: the entry of each, or Contents().Count() for the error row.
    std::size_t RowCount() const { return Rows.size(); }
    std::uint32_t EntryOf(std::size_t row) const { return Rows[row]; }
    // A row's text in a column as the list draws it (the packed size read when first asked).
    std::wstring CellText(std::size_t row, int column);
    // A group's row opened or closed; a check box toggled as a click on it does.
    void SetOpen(std::size_t row, bool open);
    void ToggleCheck(std::size_t row);
    bool IsOpen(std::uint32_t entry) const;

private:
    bool IsGroupRow(std::size_t row) const;
    int CheckImage(std::uint32_t entry) const;
    void OnClick(const NMITEMACTIVATE& click, bool twice);
    void OnKey(WORD key);
    int CurrentRow() const;
    void MakeCurrent(std::size_t row);
    void RedrawAll();

    TWindowModel& Model;
    HWND List = nullptr;
    TImageList Checks;
    int Dpi = 96;
    std::vector<bool> Expanded;      // by entry: the groups the user opened
    std::vector<std::uint32_t> Rows; // the entry of each row; Count() for the error row
    std::wstring Drawn;              // the text handed to the list for the row it draws
};

} // namespace dorvane::win
