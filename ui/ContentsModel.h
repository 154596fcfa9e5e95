// The archive's contents as a Qt item model: the window model's tree, filter and check boxes.
#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <functional>

namespace dorvane {

class TContents;
class TContentsChoice;
class TContentsFilter;

// Presents the window model's contents to a tree view without copying them: a row is an entry
// visible under the filter, read when the view draws it. Checking a row is handed back to the
// window model, which holds the states.
class TContentsModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    enum TColumn { Name, Kind, Size, Packed, Address, Columns };

    using TCheckEntry = std::function<void(std::uint32_t entry, bool checked)>;
    // The text of an entry's cell, asked for the rows drawn only.
    using TCellText = std::function<QString(std::uint32_t entry, int column)>;

    TContentsModel(const TContents& contents, const TContentsFilter& filter,
                   const TContentsChoice& choice, TCheckEntry check, TCellText text,
                   QObject* parent = nullptr);

    // The contents were read anew, or their filter changed: every row is asked again.
    void Reset();
    // Check states changed somewhere: the rows drawn are asked again.
    void ChecksChanged();

    // The entry a row shows; the row that tells why the catalogue could not be read whole
    // shows none (ErrorRow).
    static std::uint32_t EntryOf(const QModelIndex& index);
    static constexpr std::uint32_t ErrorRow = 0xFFFFFFFF;
    QModelIndex IndexOf(std::uint32_t entry) const;
    // The last top-level row tells why the catalogue could not be read whole.
    bool HasErrorRow() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TContents& Items;
    const TContentsFilter& Filter;
    const TContentsChoice& Choice;
    TCheckEntry Check;
    TCellText TextOf;
};

} // namespace dorvane
