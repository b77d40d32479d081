/*
 * Reads PDFs through the pdfinfo and pdftoppm command-line tools and measures where ink lies on a
 * rendered page, so a test can check a page's drawn area against an expected rectangle within a
 * tolerance.
 */
#include "PdfPages.h"

#include <QProcess>
#include <QTemporaryDir>

namespace testlib {

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A run still going after 60 seconds, or a nonzero exit, yields empty output, which callers
    // see as an empty map or a null image.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace

QMap<QString, QString> pdfInfo(const QString& path)
{
    QMap<QString, QString> fields;
    for (const QString& line :
         QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path})).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // A colon at 0 has no field name and is skipped; the value is trimmed, so "Pages:   3"
        // gives Pages → "3".
        if (colon > 0)
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return fields;
}

QImage renderPdfPage(const QString& path, int dotsPerInch)
{
    QTemporaryDir folder;
    const QString stem = folder.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"), path, stem});
    // With -singlefile the output is exactly stem.png, with no page-number suffix, so the path is
    // known in advance.
    return QImage(stem + QStringLiteral(".png"));
}

QRect boundsOf(const QImage& image, const std::function<bool(QRgb)>& ink)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (ink(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // With no ink the corners stay at (width, height) and (-1, -1), giving an invalid rectangle.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool closeTo(const QRect& actual, const QRect& expected, int tolerance)
{
    const auto near = [tolerance](QPoint a, QPoint b) {
        return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
    };
    return near(actual.topLeft(), expected.topLeft()) && near(actual.bottomRight(), expected.bottomRight());
}

} // namespace testlib
