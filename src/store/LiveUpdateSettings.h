#pragma once

#include <chrono>

namespace store {

// How a board keeps up with changes made elsewhere; an interval of 0 turns that kind of updating off.
struct LiveUpdateSettings
{
    // Colleagues' changes: PostgreSQL's boards are told at once and SQLite's look every half second; this
    // is how often SQL Server's are asked.
    std::chrono::milliseconds colleagues{5000};
    // Changes other programs write into the task table, which tell no board: every database is asked
    // this often.
    std::chrono::milliseconds otherPrograms{30000};
};

} // namespace store
