/*
 * Builds the updater's single window in code: a title panel with an About button, the introduction
 * and warning memos, a status bar, and two buttons placed by absolute position over the lower
 * memo. Pressing Update DB reads the version flag through the data module's query and then,
 * depending on what it finds, offers either to apply or to undo the 5.0 schema change, which the
 * data module carries out. The data module reaches the window only through setDataModule after
 * construction, so btnUpdate1Click relies on that call having been made. The module reports back
 * through the UpdaterView methods that this class implements.
 */
#include "UpdaterWindow.h"

#include "StatusPanels.h"
#include "UpdaterTexts.h"

#include "platform/Dialogs.h"
#include "platform/Query.h"
#include "platform/TextTrim.h"
#include "platform/UncaughtErrors.h"
#include "platformgui/ReadableColors.h"
#include "updaterdata/UpdaterDataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace updater {

namespace {

// The window's starting size in pixels; the constructor also uses half of each value to centre the
// window on its screen.
constexpr int clientWidth = 724;
constexpr int clientHeight = 489;

// Colours are kept as the product states them: Windows values, red in the low byte.
QColor windowsColour(int value)
{
    // Bits 0–7 become red, 8–15 green and 16–23 blue, and any higher bits are dropped; for
    // example, 0x0000FF gives pure red.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QFont fontOf(const QString& family, int points, bool bold = false)
{
    QFont font(family, points);
    font.setBold(bold);
    return font;
}

// The 34-pixel header holds a bordered vertical gradient that starts from white, the bold title on
// the left, and the About button, which the stretch pushes to the right edge.
QFrame* makeTitlePanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("AdvPanel1"));
    panel->setFixedHeight(34);
    panel->setStyleSheet(
        QStringLiteral("QFrame#AdvPanel1 { border: 1px solid %1; background: "
                       "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 %2); }")
            .arg(windowsColour(13815240).name(), windowsColour(15590880).name()));

    auto* title = new QLabel(QStringLiteral("Velora Database Updater Utility 5.0"), panel);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(fontOf(QStringLiteral("Tahoma"), 12, true));
    // Setting black in the title's palette keeps the title from following the system text colour.
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(palette);

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(platform::aboutButton(panel, parent, updaterAbout()));
    return panel;
}

// The memo shows the lines joined by newlines, so each entry becomes its own paragraph.
// setTabChangesFocus makes Tab move focus out of the memo instead of typing a tab character, which
// the Tab order below needs.
QPlainTextEdit* makeMemo(const QString& name, const QStringList& lines, const QColor& fill, const QColor& ink,
                         QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setTabChangesFocus(true);
    memo->setFont(fontOf(QStringLiteral("Roboto"), 9));
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, fill);
    palette.setColor(QPalette::Text, ink);
    memo->setPalette(palette);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    return memo;
}

// Each button is placed absolutely at y 417 with a size of 75 by 25 pixels, and left picks its
// column. The buttons therefore keep their place relative to the top-left corner when the window
// is resized.
QPushButton* makeButton(const QString& name, const QString& caption, int left, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(left, 417, 75, 25);
    // Enter and Esc press neither button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

TfrmUpdater::TfrmUpdater(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmUpdater"));
    setWindowTitle(QStringLiteral("Velora Database Updater"));
    setFont(fontOf(QStringLiteral("Segoe UI"), 9));
    resize(clientWidth, clientHeight);

    const QColor introductionFill = windowsColour(16744448);
    auto* memo1 = makeMemo(QStringLiteral("Memo1"), introductionLines(), introductionFill,
                           platform::readableTextColor(introductionFill, Qt::white), this);
    memo1->setFixedHeight(97);
    // Click focus only: Tab skips the introduction and starts in the warning memo, which matches
    // the order set further down.
    memo1->setFocusPolicy(Qt::ClickFocus);

    auto* warning = new QLabel(QStringLiteral("WARNING - PLEASE READ CAREFULLY"), this);
    warning->setObjectName(QStringLiteral("Label2"));
    warning->setFont(fontOf(QStringLiteral("Tahoma"), 8, true));
    warning->setContentsMargins(3, 1, 0, 1);
    // Red as dark or as light as the window's fill needs.
    QPalette warningPalette = warning->palette();
    warningPalette.setColor(QPalette::WindowText,
                            platform::readableTint(warningPalette.color(QPalette::Window), Qt::red));
    warning->setPalette(warningPalette);

    auto* memo2 = makeMemo(QStringLiteral("Memo2"), warningLines(), windowsColour(16645371), Qt::black, this);

    // The status bar has four panels with these widths; showConnectionStatus writes into panel 0.
    m_stStatus = new StatusPanels({600, 100, 130, 50}, this);
    m_stStatus->setObjectName(QStringLiteral("stStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTitlePanel(this));
    layout->addWidget(memo1);
    layout->addWidget(warning);
    // Stretch 1 gives the warning memo all the spare height, while the other rows keep their own
    // sizes.
    layout->addWidget(memo2, 1);
    layout->addWidget(m_stStatus);

    // The buttons stand over the lower right part of Memo2, outside the layout.
    auto* btnUpdate1 = makeButton(QStringLiteral("btnUpdate1"), QStringLiteral("Update DB"), 431, this);
    btnUpdate1->setFont(fontOf(QStringLiteral("Tahoma"), 8, true));
    auto* btnClose = makeButton(QStringLiteral("btnClose"), QStringLiteral("&Close"), 520, this);
    // Both buttons are raised so that they stay drawn above memo2, which they overlap.
    btnUpdate1->raise();
    btnClose->raise();
    // An error leaving the handler goes to the uncaught-error handler here, so that it never unwinds
    // through the toolkit's frames, which are built without exception support.
    connect(btnUpdate1, &QPushButton::clicked, this,
            [this] { platform::runReportingErrors([this] { btnUpdate1Click(); }); });
    connect(btnClose, &QPushButton::clicked, this, &TfrmUpdater::btnCloseClick);

    // Tab runs from the warning memo to Update DB and then to Close, the same order the About box
    // lists.
    setTabOrder(memo2, btnUpdate1);
    setTabOrder(btnUpdate1, btnClose);
    memo2->setFocus();

    // The window is centred using the client size rather than the frame size; when no screen is
    // known, the window is not moved.
    if (const QScreen* display = screen())
        move(display->availableGeometry().center() - QPoint(clientWidth / 2, clientHeight / 2));
}

// Each press starts over: the version identifier is set and any earlier found value is cleared
// before the flag is read.
void TfrmUpdater::btnUpdate1Click()
{
    m_versionId = QStringLiteral("VerVL50");
    m_foundVersion.clear();

    // ReadUpdateFlag leaves the flag query prepared with PVerID bound. The query is opened here,
    // and only the first row's UpdVerNo is taken, with its blanks trimmed.
    m_dataModule->ReadUpdateFlag();
    platform::Query& query = m_dataModule->VLQuery();
    query.open();
    if (query.recordCount() > 0) {
        query.first();
        m_foundVersion = platform::trimmed(query.fieldByName(QStringLiteral("UpdVerNo")).toString());
    }
    query.close();

    // A non-empty flag never leads to the upgrade: an exact match offers the undo, and any other
    // value ends the click without a question.
    if (!m_foundVersion.isEmpty()) {
        // Case-sensitive: a flag the database matched without regard to case offers nothing.
        if (m_foundVersion == m_versionId &&
            platform::Dialogs::askYesNo(undoQuestion(m_versionId), this) == platform::BoxButton::Yes)
            m_dataModule->UndoDatabaseUpdates();
        unsetCursor();
        return;
    }
    // This point is reached only when no row was returned or when the trimmed UpdVerNo was empty.
    if (platform::Dialogs::askYesNo(updateQuestion(m_versionId), this) == platform::BoxButton::Yes)
        m_dataModule->ApplyDatabaseUpdates();
    unsetCursor();
}

// The text replaces whatever panel 0 showed before; the data module calls this after connecting
// and again on each later change of connection state.
void TfrmUpdater::showConnectionStatus(const QString& text)
{
    m_stStatus->setPanelText(0, text);
}

void TfrmUpdater::btnCloseClick()
{
    close();
}

} // namespace updater
