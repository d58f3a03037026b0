#pragma once

#include <functional>
#include <string>

namespace vth {

// Where the database wrapper writes its trace lines. One process-wide sink; the default
// writes to standard error. Tests replace it to read what was traced.
using DbTraceSink = std::function<void(const std::string&)>;

// Installs a sink (an empty function restores the default) and returns the one before.
DbTraceSink setDbTraceSink(DbTraceSink sink);

// Hands one trace line to the current sink.
void dbTrace(const std::string& line);

}  // namespace vth
