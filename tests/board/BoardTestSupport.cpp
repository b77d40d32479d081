#include "BoardTestSupport.h"

#include "DemoContent.h"
#include "TestFiles.h"

#include "widgets/BarChart.h"
#include "widgets/KanbanBoard.h"

#include <QSqlQuery>
#include <QTest>

namespace boardtest {

QString demoCompany()
{
    return QString::fromLatin1(demodb::kDemoCompany);
}

BoardWindow::BoardWindow(testlib::Backend backend, testlib::Content content, bool withDataLink)
    : database(backend, content), folder(QDir::tempPath() + QStringLiteral("/kanban board XXXXXX")),
      programFolder(folder.path() + QLatin1Char('/')), module(work, task, programFolder)
{
    if (!database.isValid() || !folder.isValid())
        return;
    if (withDataLink && database.writeDataLinkFile(programFolder).isEmpty())
        return;
    if (!testlib::writeBytes(programFolder + QStringLiteral("IniVelora.ini"),
                             QStringLiteral("[SELCOMPANY]\nCompany=%1\n").arg(demoCompany()).toUtf8()) ||
        !testlib::writeBytes(
            programFolder + QStringLiteral("ZRVeloraGallery.ini"),
            QStringLiteral("[ZRVELORA GALLERY]\nZRVLGALLERYHOME=%1gallery/\n").arg(programFolder).toUtf8()))
        return;
    try {
        module.DataModuleCreate();
    } catch (const std::exception& error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
        return;
    }
    window = std::make_unique<TfrmKanban>(module, work, task, programFolder);
    window->FormCreate();
    window->setMailComposer(handover, [this] { composerOpenings.append(handover); });
    ready = true;
}

bool BoardWindow::show()
{
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

widgets::KanbanBoard& BoardWindow::board() const
{
    return *window->findChild<widgets::KanbanBoard*>(QStringLiteral("VLKanBanBoard"));
}

widgets::BarChart& BoardWindow::chart() const
{
    return *window->findChild<widgets::BarChart*>(QStringLiteral("chartKBStats"));
}

QStringList BoardWindow::shownKeys(int column) const
{
    const widgets::KanbanModel& model = board().model();
    QStringList keys;
    for (int c = 0; c < model.boardColumnCount(); ++c) {
        if (column >= 0 && c != column)
            continue;
        for (int row = 0; row < model.cardCount(c); ++row)
            keys.append(model.card(c, row).key);
    }
    return keys;
}

QStringList BoardWindow::keysWhere(const QString& condition)
{
    QSqlQuery query(database.direct());
    QStringList keys;
    if (!query.exec(
            QStringLiteral("SELECT KBGuidKey FROM VL_KANBAN WHERE KBCoId = '%1' AND (%2) ORDER BY KBGuidKey")
                .arg(demoCompany(), condition)))
        QTest::qFail(qPrintable(query.lastQuery()), __FILE__, __LINE__);
    while (query.next())
        keys.append(query.value(0).toString());
    return keys;
}

} // namespace boardtest
