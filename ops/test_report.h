#pragma once
// The per-unit report of the one-key tests: a CSV file with a header and one
// line per finished test. A line is appended whole or not at all, so a crash
// or a full disk never leaves half a line in the file.

#include <ctime>
#include <string>

#include "ops/one_key_test.h"

namespace vornix {

std::string TestReportHeader();
// One CSV line, CR LF ended: the time in ISO 8601 (local, with its offset),
// the servo, its version text, the four verdicts, r_fwd, r_rev, N_fwd,
// N_rev, the two lock angles (empty when none was read) and the overall verdict.
std::string TestReportLine(const OneKeyTestRecord& record, std::time_t at);

// Appends the record's line, with the header first when the file is new or
// empty, under an advisory lock (flock) that every writer of the report
// takes. Only a regular file is written. False, with the reason in `error`,
// when the line could not be written whole; the file then holds what it held
// before (a new file is removed again), other writers' lines included.
bool AppendTestReport(const std::string& path, const OneKeyTestRecord& record, std::time_t at, std::string& error);

}  // namespace vornix
