#pragma once

// What the data-link tests share: the check that an error hides the password, padded texts and a driver list
// of the test's own.

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace datalinktest {

// Every error case carries the password "Sup3r$ecret"; no error text may show any part of it.

inline void verifyErrorHidesPassword(const QString& error)
{
    QVERIFY2(!error.isEmpty(), "no error text");
    QVERIFY2(!error.contains(u"Sup3r") && !error.contains(u"ecret"), qPrintable(error));
    QVERIFY2(!error.contains(u'\n') && !error.contains(u'\r'), qPrintable(error));
}

// The text followed by as many 'x' as make it length characters long.
inline QString paddedTo(const QString& text, qsizetype length)
{
    return text + QString(length - text.size(), u'x');
}

// Points unixODBC, and our lookup of its driver list, at a folder of the test's own.
class OdbcDriverList
{
public:
    explicit OdbcDriverList(const QString& folder, const QStringList& drivers)
        : m_previous(qgetenv("ODBCSYSINI")), m_hadPrevious(qEnvironmentVariableIsSet("ODBCSYSINI"))
    {
        QDir().mkpath(folder);
        QByteArray text;
        for (const QString& driver : drivers)
            text += '[' + driver.toUtf8() + "]\nDescription=test\nDriver=libtdsodbc.so\n\n";
        testlib::writeBytes(QDir(folder).filePath(QStringLiteral("odbcinst.ini")), text);
        qputenv("ODBCSYSINI", QFile::encodeName(folder));
    }
    ~OdbcDriverList()
    {
        if (m_hadPrevious)
            qputenv("ODBCSYSINI", m_previous);
        else
            qunsetenv("ODBCSYSINI");
    }
    OdbcDriverList(const OdbcDriverList&) = delete;
    OdbcDriverList& operator=(const OdbcDriverList&) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace datalinktest
