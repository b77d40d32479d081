#pragma once

#include <QString>

#include <stdexcept>

namespace mail {

// A failure of the mail system, carrying the text the user is shown.
class MailError : public std::runtime_error
{
public:
    explicit MailError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

} // namespace mail
