/*
 * Lays out the About box from an AboutRequest: selectable text lines, two link lines that open in
 * the browser, and a read-only table of shortcuts, with a Close button that rejects the dialog.
 * Each helper creates one widget parented to the dialog, so Qt deletes them with it.
 */
#include "AboutDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace platform {

namespace {

QLabel* textLine(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* linkLine(const QString& caption, const QString& address, QWidget* parent)
{
    auto* label =
        new QLabel(QStringLiteral("%1 <a href=\"%2\">%2</a>").arg(caption.toHtmlEscaped(), address), parent);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

QTableWidget* shortcutTable(const QList<KeyboardShortcut>& shortcuts, QWidget* parent)
{
    // One row per shortcut and two columns, keys and action; an empty list gives an empty table
    // under its headers.
    auto* table = new QTableWidget(int(shortcuts.size()), 2, parent);
    table->setObjectName(QStringLiteral("shortcuts"));
    table->setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    table->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Action")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(true);
    for (int row = 0; row < shortcuts.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(shortcuts.at(row).keys));
        table->setItem(row, 1, new QTableWidgetItem(shortcuts.at(row).action));
    }
    // The key column takes its contents' width and the action column takes whatever remains.
    table->resizeColumnToContents(0);
    table->horizontalHeader()->setStretchLastSection(true);
    // Each row as high as its action wrapped in the column's width, whatever width the box is given.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

} // namespace

AboutDialog::AboutDialog(const AboutRequest& request) : QDialog(request.owner)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About %1").arg(request.programName));
    auto* name = textLine(request.programName, this);
    QFont larger = name->font();
    // The name is drawn bold at 1.4 times the dialog's font size, so a 10-point font gives 14
    // points.
    larger.setPointSizeF(larger.pointSizeF() * 1.4);
    larger.setBold(true);
    name->setFont(larger);
    auto* table = shortcutTable(request.shortcuts, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(textLine(QStringLiteral("Version %1").arg(request.version), this));
    layout->addWidget(textLine(request.summary, this));
    layout->addWidget(textLine(request.licence, this));
    layout->addWidget(linkLine(QStringLiteral("Homepage:"), request.homepage, this));
    layout->addWidget(linkLine(QStringLiteral("Report problems at"), request.problemReports, this));
    layout->addSpacing(6);
    auto* tableCaption = textLine(QStringLiteral("Keyboard shortcuts"), this);
    tableCaption->setBuddy(table);
    layout->addWidget(tableCaption);
    // Stretch 1 gives the table all spare height, so the text lines keep their natural size as the
    // box grows.
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    resize(640, 600);
    // Focus starts on Close rather than on the first selectable text line.
    buttons->button(QDialogButtonBox::Close)->setFocus();
}

} // namespace platform
