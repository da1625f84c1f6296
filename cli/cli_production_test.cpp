/*
 * Runs the one-key test on a single servo and turns its record into an exit status, an optional
 * report line and either a JSON document or plain text. The send account is opened before the test
 * and closed after it, so unsent frames or a lost link can still turn the overall verdict to fail.
 * This is settled before the status, the report and the output are made, because they all draw on
 * the same record. Trouble with the report file is kept apart from the verdict and shows in the
 * status and messages.
 */
#include "cli/cli_production_test.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/version.h"
#include "cli/cli_document.h"
#include "cli/cli_send_account.h"
#include "ops/one_key_verdict.h"
#include "ops/op_texts.h"
#include "ops/test_report.h"
#include "session/one_key_test_sequence.h"

namespace vornix::cli {
namespace {

// A verdict that is neither kPass nor kFail reads "none", so a check without a result is not taken
// for a failure.
const char* Word(uint8_t verdict) { return verdict == kPass ? "pass" : verdict == kFail ? "fail" : "none"; }

// An absent angle becomes JSON null, not 0, which would read as a real position.
nlohmann::json Angle(const std::optional<int>& angle) { return angle ? nlohmann::json(*angle) : nlohmann::json(); }

}  // namespace

int RunProductionTest(const Command& command, Link& link, const CancelToken& cancel, const Output& output) {
  OpClock clock;
  ServoSession session(link.Bus(), clock);
  SendAccount account(link.Bus());
  if (!output.json) std::cerr << "one-key test of servo " << command.servo << "...\n";
  OneKeyTestRecord record = RunOneKeyTest(session, command.servo, &cancel);
  record.servo = command.servo;
  record.cancelled = record.cancelled || cancel.Cancelled();  // Ctrl+C as the test ended
  record.toolVersion = kVersion;
  record.testedOn = link.Describe();
  record.production = {command.serial, command.operatorName, command.station};
  // Without an expected ID or version on the command line, the record keeps its own default for
  // that check.
  if (command.expectedId) record.expectedId = ExpectedIdVerdict(*command.expectedId, command.servo);
  if (command.expectedVersion)
    record.expectedVersion = ExpectedVersionVerdict(*command.expectedVersion, record.version);
  link.Bus().Log().TakeAll();
  // A refused frame or a lost link leaves the verdict unfounded (a stop that
  // did not go out leaves the shaft turning): it is no pass, in the report too.
  nlohmann::json notSent = nlohmann::json::object();
  std::string notSentLines;
  // Close stands first in the condition so that it fills notSent and notSentLines for a cancelled
  // run too, while the verdict of such a run is left as it is.
  if (account.Close(notSent, notSentLines) && !record.cancelled) {
    record.overall = kFail;
    record.linkFailed = true;
  }

  // Cancelling outranks the verdict: a run cancelled just as its checks passed still returns
  // kExitCancelled.
  int status = record.cancelled ? kExitCancelled : record.overall == kPass ? kExitOk : kExitFailed;
  std::string reportError, reportFile;
  if (!command.file.empty() && !AppendTestReport(command.file, record, std::time(nullptr), reportError, &reportFile)) {
    std::cerr << "vornix-cli: report not written: " << reportError << "\n";
    // An unwritten report replaces even a pass with kExitFile, but a cancelled run stays
    // kExitCancelled.
    if (!record.cancelled) status = kExitFile;
  }
  std::string reportNote;
  // The report may have gone to another file than the one asked for; the user then learns its name
  // on stderr, or from report_note in the JSON document.
  if (!reportFile.empty() && reportFile != command.file) {
    char text[1024];
    std::snprintf(text, sizeof text, op_texts::kReportStartedBeside, reportFile.c_str());
    reportNote = text;
    if (!output.json) std::cerr << reportNote << "\n";
  }
  nlohmann::json failed = nlohmann::json::array();
  for (const FailedCheck& check : FailedChecks(record)) failed.push_back(check.key);
  nlohmann::json doc = {{"command", "test"},
                        {"adapter", record.testedOn.adapter},
                        {"channel", record.testedOn.channel},
                        {"simulated", record.testedOn.simulated},
                        {"tool_version", record.toolVersion},
                        {"servo", record.servo},
                        {"answered", !record.noAnswer},
                        {"version", record.version},
                        {"direction", Word(record.direction)},
                        {"still_turning_after_stop", record.stillTurning},
                        {"sensor", Word(record.sensor)},
                        {"lock_plus_178", Word(record.lockPlus)},
                        {"lock_minus_178", Word(record.lockMinus)},
                        {"r_fwd", record.rFwd},
                        {"r_rev", record.rRev},
                        {"n_fwd", record.nFwd},
                        {"n_rev", record.nRev},
                        {"angle_plus_178", Angle(record.anglePlus)},
                        {"angle_minus_178", Angle(record.angleMinus)},
                        {"expected_id", Word(record.expectedId)},
                        {"expected_version", Word(record.expectedVersion)},
                        {"serial", record.production.serial},
                        {"operator", record.production.operatorName},
                        {"station", record.production.station},
                        {"overall", record.cancelled ? "cancelled" : Word(record.overall)},
                        {"verdict", std::string(OneKeyVerdictWord(record))},
                        {"verdict_text", OneKeyVerdictText(record)},
                        {"failed_checks", failed}};
  if (!command.file.empty()) doc["report"] = reportFile.empty() ? command.file : reportFile;
  if (!reportNote.empty()) doc["report_note"] = reportNote;
  if (!reportError.empty()) doc["report_error"] = reportError;
  // Merges the send account's keys into the top level; when nothing was lost the object is empty
  // and adds none.
  doc.update(notSent);
  if (output.json) {
    // The error text goes by precedence: unsent frames or a lost link, then the report error, then
    // the verdict text. The account may hold two lines, one for frames and one for the link, and
    // the cut at the first line end keeps the frames.
    std::string error = reportError.empty() ? OneKeyVerdictText(record) : reportError;
    if (!notSentLines.empty()) error = notSentLines.substr(0, notSentLines.find('\n'));
    PrintDocument(doc, status, error);
    return status;
  }
  if (record.noAnswer) std::cout << op_texts::kNoAnswer << "\n";
  std::cout << "servo " << record.servo << " " << record.version
            << (record.testedOn.simulated ? " (simulated bench)" : "") << "\n";
  // The words are read back from the document, so text and JSON cannot disagree.
  for (const char* key : {"direction", "sensor", "lock_plus_178", "lock_minus_178"})
    std::cout << key << " " << doc[key].get<std::string>() << "\n";
  std::cout << "r_fwd " << record.rFwd << " r_rev " << record.rRev << " n_fwd " << record.nFwd << " n_rev "
            << record.nRev << "\n";
  // dump() prints null for an absent angle, where reading it as an integer would throw.
  std::cout << "angle_plus_178 " << doc["angle_plus_178"].dump() << " angle_minus_178 " << doc["angle_minus_178"].dump()
            << "\n";
  std::cout << "overall " << doc["overall"].get<std::string>() << "\n";
  // The verdict in words, with the checks that failed.
  const std::string checks = FailedCheckNames(record);
  std::cout << OneKeyVerdictWord(record) << (checks.empty() ? "" : "：" + checks) << "\n";
  std::cout << notSentLines;
  return status;
}

}  // namespace vornix::cli
