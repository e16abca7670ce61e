/*
 * Writes the probe's report as JSON, with keys and order taken from the Record specialization in
 * the header.
 */
#include "src/commands/snapshot.hpp"

namespace tolvo::commands {

std::string write_status_snapshot(const system::ProbeReport& report) { return json::write(report); }

}  // namespace tolvo::commands
