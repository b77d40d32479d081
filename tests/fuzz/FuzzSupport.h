#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace platform {
struct ConnectionTarget;
}

// The one entry point of each target, called by libFuzzer or by the corpus replay.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Ends the run, as libFuzzer expects a finding to, when a property does not hold.
void require(bool holds, const char* property);

// The input as UTF-8 text, malformed sequences replaced.
QString textOf(const uint8_t* data, size_t size);

// A path in a folder of the run's own; writeInput puts the input's bytes there.
QString scratchPath(const QString& name);
void writeInput(const QString& path, const uint8_t* data, size_t size);

// What a parsed connection hands to Qt must be usable as it stands.
void requireUsableTarget(const platform::ConnectionTarget& target);

} // namespace fuzz
