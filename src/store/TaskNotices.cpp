#include "TaskNotices.h"

#include "platform/Notifications.h"

#include <QCryptographicHash>

#include <algorithm>

namespace store {

QString taskChannel(const QString& companyCode)
{
    // The driver reads a channel's name as Latin-1 and the server keeps at most 63 bytes of it: a code
    // of other characters, or a long one, is named by its hash.
    const QString code = companyCode.toLower();
    const bool plain = code.size() <= 40 && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
                           return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                  (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
                       });
    if (plain)
        return QStringLiteral("velora_tasks_") + code;
    return QStringLiteral("velora_task_hash_") +
           QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void noticeTaskChange(platform::Connection& connection, const QString& companyCode, const QString& key)
{
    platform::sendNotification(connection, taskChannel(companyCode), key);
}

} // namespace store
