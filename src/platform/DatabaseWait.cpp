#include "DatabaseWait.h"

namespace platform {

namespace {

// Both programs use the database from their window thread only.
std::function<void(bool)>& indicator()
{
    static std::function<void(bool)> installed;
    return installed;
}

int depth = 0;

} // namespace

DatabaseWait::DatabaseWait()
{
    if (depth++ == 0 && indicator())
        indicator()(true);
}

DatabaseWait::~DatabaseWait()
{
    if (--depth == 0 && indicator())
        indicator()(false);
}

void DatabaseWait::setIndicator(std::function<void(bool waiting)> newIndicator)
{
    indicator() = std::move(newIndicator);
}

} // namespace platform
