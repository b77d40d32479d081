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
int unmarkedDepth = 0;

} // namespace

DatabaseWait::DatabaseWait() : m_marked(unmarkedDepth == 0)
{
    if (m_marked && depth++ == 0 && indicator())
        indicator()(true);
}

DatabaseWait::~DatabaseWait()
{
    if (m_marked && --depth == 0 && indicator())
        indicator()(false);
}

void DatabaseWait::setIndicator(std::function<void(bool waiting)> newIndicator)
{
    indicator() = std::move(newIndicator);
}

UnmarkedWaits::UnmarkedWaits()
{
    ++unmarkedDepth;
}

UnmarkedWaits::~UnmarkedWaits()
{
    --unmarkedDepth;
}

} // namespace platform
