// The archive's contents as a Qt item model, read from the window model's tree as rows are drawn.
#include "ui/ContentsModel.h"

#include "archive/WindowOps.h"
#include "ui/QtText.h"
#include "window/Contents.h"
#include "window/ContentsChoice.h"
#include "window/ContentsFilter.h"
#include "window/ErrorHelp.h"
#include "window/WindowTexts.h"

namespace dorvane {

namespace {

// Answers a Qt view's questions about the archive's tree from the contents, filter and choice it
// refers to, keeping no rows of its own. Each index carries its entry's number as internal id, and
// rows are positions among the children visible under the filter, so index, parent and rowCount
// must agree on that numbering. When reading left an error text, one more top-level row, marked
// ErrorRow, follows the entries and is handled apart throughout. A checked box goes out through a
// callback, and ChecksChanged then has the view ask again.
Qt::CheckState CheckStateOf(TCheck check) {
    switch (check) {
    case TCheck::Checked:
        return Qt::Checked;
    case TCheck::Partial:
        return Qt::PartiallyChecked;
    case TCheck::Unchecked:
        break;
    }
    return Qt::Unchecked;
}

} // namespace

// The contents, filter and choice are held by reference and must outlive the model's use by a
// view. `check` must be callable, as setData calls it untested; an empty `text` merely leaves
// cells blank.
TContentsModel::TContentsModel(const TContents& contents, const TContentsFilter& filter,
                               const TContentsChoice& choice, TCheckEntry check, TCellText text,
                               QObject* parent)
    : QAbstractItemModel(parent), Items(contents), Filter(filter), Choice(choice),
      Check(std::move(check)), TextOf(std::move(text)) {}

// With no rows stored there is nothing to rebuild: the pair of calls makes views drop their old
// indexes, whose rows no longer fit, and ask anew.
void TContentsModel::Reset() {
    beginResetModel();
    endResetModel();
}

void TContentsModel::ChecksChanged() {
    // Boxes changed below and above the row clicked: the top rows are told, and the view draws
    // the rest afresh as it repaints (the window asks it to).
    if (rowCount() > 0)
        emit dataChanged(index(0, Name), index(rowCount() - 1, Name),
                         {Qt::CheckStateRole, Qt::AccessibleDescriptionRole});
}

// An invalid index has internal id 0, which is also the first entry's number, so callers must test
// isValid before they take the result for an entry.
std::uint32_t TContentsModel::EntryOf(const QModelIndex& index) {
    return static_cast<std::uint32_t>(index.internalId());
}

QModelIndex TContentsModel::IndexOf(std::uint32_t entry) const {
    // The range test comes first, so that the filter is asked only about entries that exist.
    if (entry >= Items.Count() || !Filter.Visible(entry))
        return {};
    return createIndex(static_cast<int>(Filter.Row(entry)), Name, quintptr(entry));
}

bool TContentsModel::HasErrorRow() const {
    return !Items.ErrorText().empty();
}

QModelIndex TContentsModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= Columns || EntryOf(parent) == ErrorRow)
        return {};
    // With no entries at all, the error row is the only one there can be, at row 0.
    if (Items.Count() == 0 && !parent.isValid())
        return row == 0 && HasErrorRow() ? createIndex(row, column, quintptr(ErrorRow))
                                         : QModelIndex();
    const auto kids = Filter.VisibleChildren(
        parent.isValid() ? static_cast<std::int32_t>(EntryOf(parent)) : ContentsRoot);
    // What could be read is shown, and after it why the rest could not.
    if (!parent.isValid() && static_cast<std::size_t>(row) == kids.size() && HasErrorRow())
        return createIndex(row, column, quintptr(ErrorRow));
    // With three visible top entries and an error, rows 0 to 2 are entries, row 3 was answered
    // above as the error row, and row 4 ends here.
    if (static_cast<std::size_t>(row) >= kids.size())
        return {};
    return createIndex(row, column, quintptr(kids[static_cast<std::size_t>(row)]));
}

QModelIndex TContentsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || EntryOf(child) == ErrorRow)
        return {};
    const std::int32_t up = Items.Entry(EntryOf(child)).Parent;
    if (up == ContentsRoot)
        return {};
    const auto entry = static_cast<std::uint32_t>(up);
    // The row must be the one index() would give for the same entry, or the view would take them
    // for two different parents. The column is Name because only that column has children.
    return createIndex(static_cast<int>(Filter.Row(entry)), Name, quintptr(entry));
}

int TContentsModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for every column's children; answering for the first alone keeps a row's subtree
    // from appearing under its other cells.
    if (parent.isValid() && (parent.column() != Name || EntryOf(parent) == ErrorRow))
        return 0;
    const int error = !parent.isValid() && HasErrorRow() ? 1 : 0;
    if (Items.Count() == 0)
        return error;
    const std::int32_t holder =
        parent.isValid() ? static_cast<std::int32_t>(EntryOf(parent)) : ContentsRoot;
    // The count includes the error row at the top level only, matching the extra row index()
    // accepts there.
    return static_cast<int>(Filter.VisibleChildren(holder).size()) + error;
}

int TContentsModel::columnCount(const QModelIndex&) const {
    return Columns;
}

QVariant TContentsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const std::uint32_t entry = EntryOf(index);
    // ErrorRow is no entry number, so it must be dealt with before Items.Entry is called with it.
    if (entry == ErrorRow) {
        if (index.column() != Name)
            return {};
        if (role == Qt::DisplayRole)
            return Q(texts::ContentsError) + Q(ShownText(Items.ErrorText()));
        if (role == Qt::ToolTipRole)
            return Q(ShownText(Items.ErrorFile())) + "\n" + Q(ErrorHelp(Items.ErrorText()));
        return {};
    }
    const TContentsEntry& e = Items.Entry(entry);
    if (role == Qt::CheckStateRole && index.column() == Name)
        return CheckStateOf(Choice.Check(static_cast<std::int32_t>(entry)));
    // The toolkit tells a screen reader no row's box: its description does.
    if (role == Qt::AccessibleDescriptionRole && index.column() == Name) {
        switch (Choice.Check(static_cast<std::int32_t>(entry))) {
        case TCheck::Checked:
            return Q(texts::RowChecked);
        case TCheck::Partial:
            return Q(texts::RowPartlyChecked);
        case TCheck::Unchecked:
            break;
        }
        return Q(texts::RowUnchecked);
    }
    if (role == Qt::TextAlignmentRole && index.column() != Name && index.column() != Kind)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Tips of the columns other than Name go on to the cell's text, so a value cut short by its
    // column can be read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // A name's tip is its whole path.
    if (role == Qt::ToolTipRole && index.column() == Name)
        return Q(ShownText(e.Path));
    return TextOf ? TextOf(entry, index.column()) : QVariant();
}

bool TContentsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != Name ||
        EntryOf(index) == ErrorRow)
        return false;
    // A partly checked group clicked becomes checked whole.
    const auto state = static_cast<Qt::CheckState>(value.toInt());
    // The model changes no state and emits nothing here: the callback's owner updates the choice
    // and then calls ChecksChanged. Any state but Unchecked counts as checked.
    Check(EntryOf(index), state != Qt::Unchecked);
    return true;
}

Qt::ItemFlags TContentsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The error row can be selected but neither dragged nor checked, as there is no entry behind
    // it to unpack.
    if (EntryOf(index) == ErrorRow)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (index.column() == Name)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TContentsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The order must follow TColumn, since the section number picks the header directly.
    constexpr std::string_view headers[] = {texts::NameColumn, texts::KindColumn, texts::SizeColumn,
                                            texts::PackedColumn, texts::AddressColumn};
    return section >= 0 && section < Columns ? Q(headers[section]) : QVariant();
}

} // namespace dorvane
