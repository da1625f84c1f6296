#include "cli/cli_production_test.h"

#include <QString>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/cli_document.h"
#include "ops/identity_query.h"
#include "ops/test_report.h"
#include "session/one_key_test_sequence.h"

namespace vornix::cli {
namespace {

const char* Word(uint8_t verdict) { return verdict == kPass ? "pass" : verdict == kFail ? "fail" : "none"; }

nlohmann::json Angle(const std::optional<int>& angle) { return angle ? nlohmann::json(*angle) : nlohmann::json(); }

}  // namespace

int RunProductionTest(const Command& command, Link& link, const std::atomic<bool>& cancel, const Output& output) {
  OpClock clock;
  ServoSession session(link.Bus(), clock);
  if (!output.json) std::cerr << "one-key test of servo " << command.servo << "...\n";
  const std::string identity = QueryIdentity({link.Bus(), clock, &cancel}, command.servo);
  OneKeyTestRecord record = RunOneKeyTest(session, command.servo, &cancel);
  // Identity texts are single-byte text as the servo sent it.
  record.version = QString::fromLatin1(identity.data(), qsizetype(identity.size())).toStdString();
  link.Bus().Log().TakeAll();
  if (cancel.load()) return kExitCancelled;

  int status = record.overall == kPass ? kExitOk : kExitFailed;
  std::string reportError;
  if (!command.file.empty() && !AppendTestReport(command.file, record, std::time(nullptr), reportError)) {
    std::cerr << "vornix-cli: report not written: " << reportError << "\n";
    status = kExitFile;
  }
  nlohmann::json doc = {{"command", "test"},
                        {"adapter", link.Kind()},
                        {"simulated", link.Simulated()},
                        {"servo", record.servo},
                        {"version", record.version},
                        {"direction", Word(record.direction)},
                        {"sensor", Word(record.sensor)},
                        {"lock_plus_178", Word(record.lockPlus)},
                        {"lock_minus_178", Word(record.lockMinus)},
                        {"r_fwd", record.rFwd},
                        {"r_rev", record.rRev},
                        {"n_fwd", record.nFwd},
                        {"n_rev", record.nRev},
                        {"angle_plus_178", Angle(record.anglePlus)},
                        {"angle_minus_178", Angle(record.angleMinus)},
                        {"overall", Word(record.overall)}};
  if (!command.file.empty()) doc["report"] = command.file;
  if (!reportError.empty()) doc["report_error"] = reportError;
  if (output.json) {
    PrintDocument(doc, status, reportError.empty() ? Word(record.overall) : reportError);
    return status;
  }
  std::cout << "servo " << record.servo << " " << record.version << (link.Simulated() ? " (simulated bench)" : "")
            << "\n";
  for (const char* key : {"direction", "sensor", "lock_plus_178", "lock_minus_178"})
    std::cout << key << " " << doc[key].get<std::string>() << "\n";
  std::cout << "r_fwd " << record.rFwd << " r_rev " << record.rRev << " n_fwd " << record.nFwd << " n_rev "
            << record.nRev << "\n";
  std::cout << "angle_plus_178 " << doc["angle_plus_178"].dump() << " angle_minus_178 " << doc["angle_minus_178"].dump()
            << "\n";
  std::cout << "overall " << Word(record.overall) << "\n";
  return status;
}

}  // namespace vornix::cli
