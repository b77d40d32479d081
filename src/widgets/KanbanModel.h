#pragma once

#include "KanbanCard.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace widgets {

// The columns of a kanban board and their cards, as a two-level item model: the top rows are the
// columns, their children the cards each column shows (all of them, or those its filter lets through).
// Drops and in-place edits all go through dropCards() and editCard().
class KanbanModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role
    {
        KeyRole = Qt::UserRole + 1
    };

    explicit KanbanModel(QObject* parent = nullptr);

    // What a card keeps of its key, so that a few cards are found among many.
    static quint32 hashOfKey(const QString& key);

    int addColumn(const QString& header, const QColor& headerFill);
    int boardColumnCount() const { return int(m_columns.size()); }
    QString columnHeader(int column) const { return m_columns.at(column).header; }
    QColor columnHeaderFill(int column) const { return m_columns.at(column).headerFill; }
    QModelIndex columnIndex(int column) const;
    QModelIndex cardIndex(int column, int row) const;

    // A batch of changes (clearing and adding cards) announced once, as a reset, when the last one ends.
    void beginUpdate();
    void endUpdate();
    void clearCards();
    void addCard(int column, KanbanCard card);
    // Every card at once, column by column, announced as one reset; each card comes with its key's hash
    // (hashOfKey). Returns the cards replaced, for the caller to let go of as it sees fit: many cards take
    // a while to free.
    std::vector<std::vector<KanbanCard>> replaceAllCards(std::vector<std::vector<KanbanCard>> columns);
    // The cards of keys are marked as being saved, and no others.
    void setSavingKeys(const QSet<QString>& keys);

    // Cards a column shows; rows count shown cards only.
    int cardCount(int column) const;
    const KanbanCard& card(int column, int row) const;
    const KanbanCard* card(const QModelIndex& index) const;
    int totalCardCount() const;

    // Every card of a column, shown or not, in its order, and a card's place among them (-1: none).
    const std::vector<KanbanCard>& columnCards(int column) const { return m_columns.at(column).cards; }
    int indexOfKey(int column, const QString& key) const;
    // Where the cards of keys stand: {column, place among all its cards} by key.
    QHash<QString, std::pair<int, int>> placesOf(const QSet<QString>& keys) const;

    // Changes made elsewhere, each announced as the rows it touches, never as a reset, so that the
    // selection, scroll positions, open editors and drags of other cards stay. index: the card's place
    // among all the cards of column.
    // The card at index takes new content where it stands, shown or hidden as the column's filter says.
    void replaceCard(int column, int index, KanbanCard card);
    void removeCard(int column, int index);
    // A card that came to column: at its place in the order the column was last sorted in since the
    // cards were loaded, otherwise last.
    void addArrivingCard(int column, KanbanCard card);

    // Shows only the cards whose title or text holds text, without regard to case; empty shows all.
    void setFilter(int column, const QString& text);
    QString filter(int column) const { return m_columns.at(column).filter; }
    // Orders a column's cards by title, without regard to case; cards that arrive later take their place
    // in that order until the next load.
    void sortColumn(int column, Qt::SortOrder order);

    // Moves the cards at rows of fromColumn before the card at toRow of toColumn (at the end when
    // toRow is out of range), once the before-drop handlers have allowed it. Returns whether they moved.
    bool dropCards(int fromColumn, QList<int> rows, int toColumn, int toRow);
    // Gives a card a new title and text; returns false when there is no such card.
    bool editCard(int column, int row, const QString& title, const QString& text);
    // Takes back a move or an edit that could not be kept: the card with key in column goes to
    // toColumn at toIndex among all its cards (where it stands when toIndex is -1 and toColumn is
    // column), with title and text. Neither asks the before-drop handlers nor announces a move or an edit.
    // Returns false when column holds no such card.
    bool putBack(const QString& key, int column, int toColumn, int toIndex, const QString& title,
                 const QString& text);
    void setExpanded(int column, int row, bool expanded);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

signals:
    // Before a drop: a handler clears event->canDrop to refuse it.
    void beforeDropItem(widgets::KanbanDropEvent* event);
    // Once a drop is complete, for each card, the last first. fromIndex: the card's place among the
    // cards of fromColumn that stayed, where putBack() returns it to the place it left.
    void cardMoved(const widgets::KanbanCard& card, int fromColumn, int toColumn, int fromIndex);
    // After the cardMoved of every card of one drop.
    void dropCompleted();
    // titleBefore, textBefore: what the card held before the edit.
    void cardEdited(const widgets::KanbanCard& card, int column, const QString& titleBefore,
                    const QString& textBefore);
    // A drop was refused because a card of its drag no longer stood in the column it was dragged from
    // (changed elsewhere while it was dragged).
    void dropOutdated();

private:
    struct Column
    {
        QString header;
        QColor headerFill;
        std::vector<KanbanCard> cards;
        QString filter;
        std::vector<int> shown;                // indexes into cards, while a filter is set
        std::optional<Qt::SortOrder> sortedBy; // since the last load
    };

    bool isColumnIndex(const QModelIndex& index) const;
    int storageIndex(int column, int row) const;
    bool matchesFilter(const Column& column, const KanbanCard& card) const;
    // Replaces a column's shown rows after fn changed its cards, announcing removal and insertion.
    template <typename Change> void changeColumn(int column, Change&& fn);
    void rebuildShown(Column& column);
    // Removes or inserts the card at index among all the cards of column (clamped on insertion),
    // announcing the row where it is shown.
    KanbanCard takeCard(int column, int index);
    void insertCard(int column, int index, KanbanCard card);

    std::vector<Column> m_columns;
    QSet<QString> m_savingKeys;
    int m_updateDepth = 0;
    quint64 m_generation = 0; // changes with every batch, so a drag begun before a reload is refused
};

} // namespace widgets
