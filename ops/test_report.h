#pragma once
// The per-unit report of the one-key tests: a CSV file with a header and one
// line per finished test. A line is appended whole or not at all, so a crash
// or a full disk never leaves half a line in the file.

#include <ctime>
#include <string>

#include "ops/one_key_test.h"

namespace vornix {

std::string TestReportHeader();
// One CSV line, CR LF ended, in the header's order: the time in ISO 8601
// (local, with its offset), the servo, the identity text it reported, the
// four verdicts, r_fwd, r_rev, N_fwd, N_rev, the two lock angles (empty when
// none was read), the overall verdict (pass, fail or cancelled); then the
// tool's version, the adapter kind, its channel, simulated (yes or no), the
// version text shown when it differs from the reported one, the expected-ID
// and expected-version verdicts, serial number, operator, station and the
// verdict in words.
std::string TestReportLine(const OneKeyTestRecord& record, std::time_t at);

// Appends the record's line, with the header first when the file is new or
// empty, under an advisory lock (flock) that every writer of the report
// takes. Only a regular file is written. A file that holds an older header is
// not mixed with these lines: the line goes to the first of "<name>-2.csv",
// "<name>-3.csv", ... beside it that is new or holds the current header, and
// `writtenTo` says which file took it. False, with the reason in `error`,
// when the line could not be written whole; the file then holds what it held
// before (a new file is removed again), other writers' lines included.
bool AppendTestReport(const std::string& path, const OneKeyTestRecord& record, std::time_t at, std::string& error,
                      std::string* writtenTo = nullptr);

}  // namespace vornix
