/*
 * Runs one parsed command on an opened link and reports it as a table or as one JSON document.
 * RunCommand gives the production test to its own routine and everything else to a new Runner,
 * whose Run picks the handler by the command's name. Handlers share the context, the session and
 * the last scan, and write their result into both document_ and table_. When the handler is back,
 * Run corrects its status by the send account and the cancel token, then prints one of the two
 * forms.
 */
#include "cli/cli_command.h"

#include <QString>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "cli/cli_document.h"
#include "cli/cli_events.h"
#include "cli/cli_frames.h"
#include "cli/cli_production_test.h"
#include "cli/cli_replay.h"
#include "cli/cli_send_account.h"
#include "cli/stream_record.h"
#include "ops/carried_send.h"
#include "ops/factory.h"
#include "ops/id_change.h"
#include "ops/op_texts.h"
#include "ops/safety_stop.h"
#include "ops/servo_commands.h"
#include "ops/status_stream.h"
#include "ops/upgrade_run.h"
#include "session/factory_sequence.h"
#include "session/id_change_sequence.h"
#include "session/scan_sequence.h"
#include "session/upgrade_batch_sequence.h"
#include "telemetry/telemetry_publisher.h"

namespace vornix::cli {
namespace {

using nlohmann::json;

// Identity texts are single-byte text as the servo sent it.
std::string IdentityText(std::string_view bytes) {
  // Each byte becomes the code point of the same number and then UTF-8, so 0xE9 comes out as the
  // two bytes C3 A9. Raw bytes above 0x7F could be invalid UTF-8, on which the JSON library throws
  // when it writes the document.
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).toStdString();
}

// A specified text as one line of the table.
std::string TableLine(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text) + "\n";
}

// The bytes 01 and AB give 01 ab. Reading them as unsigned char keeps 0xAB from turning negative
// and printing as ffffffab; the buffer holds a space, two digits and the terminator.
std::string Hex(std::string_view bytes) {
  std::string hex;
  char two[4];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, hex.empty() ? "%02x" : " %02x", b);
    hex += two;
  }
  return hex;
}

class Runner {
 public:
  Runner(Link& link, const CancelToken& cancel, const Output& output)
      : link_(link),
        context_{link.Bus(), clock_, &cancel},
        session_(link.Bus(), clock_),
        output_(output),
        events_(link.Bus(), !output.json),
        account_(link.Bus()) {
    document_["simulated"] = link.Simulated();
    document_["adapter"] = link.Kind();
  }

  int Run(const Command& c) {
    document_["command"] = c.name;
    int status = kExitOk;
    if (c.name == "scan") status = Scan();
    if (c.name == "set-id") status = SetId(c.servo, c.newId);
    if (c.name == "factory")
      status = Factory(c.action == "save" ? FactoryOperation::Save : FactoryOperation::Restore, c.servo);
    if (c.name == "restart") SendRestart(context_, c.servo), Say("restart", c.servo);
    if (c.name == "spin") Spin(c.servo, c.action);
    if (c.name == "stop-all") status = StopEveryServo(c.servos);
    if (c.name == "upgrade") status = Upgrade(c);
    if (c.name == "stream") status = Stream(c.servo, c.seconds, c.plotJuggler);
    if (c.name == "send") status = Send(c);
    if (c.name == "mit" || c.name == "joint") status = RunMitCommand(c, context_, document_, table_);
    if (c.name == "reg") status = RunRegisterCommand(c, session_, context_.cancel, events_, document_, table_);
    if (c.name == "action") status = RunActionCommand(c, context_, events_, document_, table_);
    if (c.name == "replay") status = RunReplay(c, session_, *context_.cancel, events_, document_, table_);
    // The order matters from here on: the send account may turn success into failure, a cancel
    // then replaces whatever status there is, and only after that is the result printed.
    status = CountWhatDidNotGoOut(status);
    if (context_.Cancelled()) status = kExitCancelled;
    link_.Bus().Log().TakeAll();
    if (!events_.messages.empty()) document_["messages"] = events_.messages;
    if (output_.json)
      PrintDocument(document_, status, FailureText());
    else
      std::cout << table_;  // a stream's records are its table: after them only what failed
    return status;
  }

 private:
  // What a failed run says last, for the document's "error".
  std::string FailureText() const {
    // The most specific text wins: a handler's own failure_, then the last status, the last
    // message, and at last the final line of the table.
    if (!failure_.empty()) return failure_;
    if (!events_.statuses.empty()) return events_.statuses.back();
    if (!events_.messages.empty()) return events_.messages.back();
    std::string_view table = table_;
    while (!table.empty() && table.back() == '\n') table.remove_suffix(1);
    // With a single line rfind finds nothing and returns npos; npos + 1 wraps to 0, so the whole
    // line is taken.
    return std::string(table.substr(table.rfind('\n') + 1));
  }

  // Call it after the frames were handed to the bus: the account counts for the whole command, and
  // one unsent frame is enough for the wording "not sent".
  void Say(const char* what, int servo) {
    document_["servo"] = servo;
    table_ +=
        std::string(what) + (NotSent() == 0 ? " sent to servo " : " not sent to servo ") + std::to_string(servo) + "\n";
  }

  uint64_t NotSent() const { return account_.NotSent(); }

  // A command whose frames did not all go out, or whose link was lost while
  // it ran, has failed, whatever answers it saw.
  int CountWhatDidNotGoOut(int status) {
    // Close stands first so that it runs for failed commands too and can add to the document and
    // the table; the other order would skip it. A status that is already a failure is kept.
    if (account_.Close(document_, table_) && status == kExitOk) return kExitFailed;
    return status;
  }

  // The scan, with the table of listed servos; true when one answered.
  bool ScanInto(const char* key) {
    // The key lets a command keep two scans apart, as upgrade --all does with scanned and servos;
    // a second scan under one key replaces the first.
    ScanResult result = ScanServos(session_, events_, context_.cancel);
    const IdentityTextTable& texts = session_.Roster().Texts();
    json servos = json::array();
    std::string table = "ID   IDENTITY\n";
    for (int id : result.servos) {
      const std::string_view text = texts.Text(id);
      const bool duplicate =
          std::find(result.duplicates.begin(), result.duplicates.end(), id) != result.duplicates.end();
      servos.push_back(
          {{"id", id}, {"identity", IdentityText(text)}, {"identity_hex", Hex(text)}, {"duplicate", duplicate}});
      char row[8];
      std::snprintf(row, sizeof row, "%-4d ", id);
      table += row + (duplicate ? std::string(op_texts::kDuplicateId) : IdentityText(text)) + "\n";
    }
    document_[key] = servos;
    if (result.sendTimeoutUs) document_["send_timeout_us"] = *result.sendTimeoutUs;
    lastScan_ = result.servos;
    table_ += result.Found() ? table : TableLine(op_texts::kNoDeviceFound);
    return result.Found();
  }

  int Scan() { return ScanInto("servos") ? kExitOk : kExitFailed; }

  int SetId(int servo, int newId) {
    const IdChangeResult result = ChangeServoId(session_, servo, newId, events_, context_.cancel);
    document_["servo"] = servo;
    document_["new_id"] = newId;
    document_["confirmed"] = result.confirmed;
    if (result.refused) return kExitFailed;
    document_["servo_after"] = result.servoId;
    document_["version"] = result.confirmed ? result.versionText : op_texts::kIdChangeFailed;
    table_ += (result.confirmed ? std::string(op_texts::kIdChanged) + " " + result.versionText
                                : std::string(op_texts::kIdChangeFailed)) +
              "\n";
    // After a refused frame or over a lost link nothing more goes out.
    if (!result.linkFailed) ScanInto("servos");
    return result.confirmed ? kExitOk : kExitFailed;
  }

  int Factory(FactoryOperation operation, int servo) {
    FactoryCode code{};
    const FactoryResult result = RunFactoryExchange(session_, operation, servo, code, events_, context_.cancel);
    document_["servo"] = servo;
    document_["operation"] = operation == FactoryOperation::Save ? "save" : "restore";
    document_["success"] = result.success;
    document_["servo_after"] = result.servoId;
    if (!events_.statuses.empty()) {
      document_["status"] = events_.statuses.back();
      table_ += TableLine(events_.statuses.back());
    }
    // Scans again only after a success that was neither cancelled nor hit by a link failure, so
    // nothing more is sent over a bad link.
    if (result.success && !result.cancelled && !result.linkFailed) ScanInto("servos");
    return result.success && !result.linkFailed ? kExitOk : kExitFailed;
  }

  void Spin(int servo, const std::string& action) {
    const MotionDirection direction = action == "forward"   ? MotionDirection::Forward
                                      : action == "reverse" ? MotionDirection::Reverse
                                                            : MotionDirection::Stopped;
    SendMotion(context_, servo, direction);
    document_["direction"] = action;
    Say(action.c_str(), servo);
  }

  // Taken by value because an empty list is filled from the scan. The scan's result is not looked
  // at: even when no servo is listed, StopAll is still called, and the closing text then speaks of
  // the stream only. The scan's table is cleared, but its list stays in the document.
  int StopEveryServo(std::vector<int> servos) {
    if (servos.empty()) {
      ScanInto("servos");
      servos = lastScan_;
      table_.clear();
    }
    StopAll(context_, servos);
    document_["stopped"] = servos;
    table_ += "speed stop and stream off sent to";
    for (int id : servos) table_ += " " + std::to_string(id);
    table_ += servos.empty() ? " no listed servo; stream off to every servo\n" : ", stream off to every servo\n";
    return kExitOk;
  }

  int Upgrade(const Command& c) {
    std::vector<int> servos{c.servo};
    if (c.all) {
      if (!ScanInto("scanned")) return kExitFailed;
      servos = lastScan_;
      table_.clear();
    }
    UpgradeRequest request{c.file,
                           c.registerFrames ? TransferProtocol::RegisterFrames : TransferProtocol::CommandFrames,
                           kImageCrcPolynomial};
    UpgradeRun run(link_.Bus());
    FixedUpgradeRequest sameRequest(request);
    UpgradeBatchSequence batch(session_, run, sameRequest, events_);
    // A batch over every servo closes with a pause and a scan.
    const AllAtOnce atOnce{link_.Bus(), link_.Rates(), OpClock()};
    const BatchState state = RunUpgradeBatch(batch, servos, c.all ? op_policy::kBatchEndPauseMs : 0, clock_,
                                             context_.cancel, c.parallel ? &atOnce : nullptr);
    events_.EndProgress();
    json results = json::array();
    // Starts from the batch's state, so a batch that stopped early cannot count as a success even
    // when each finished servo was upgraded.
    bool allSucceeded = state == BatchState::Done;
    // events_.lines is read with the same index, so it must hold one line per outcome in the same
    // order.
    for (size_t i = 0; i < batch.Outcomes().size(); ++i) {
      const UpgradeOutcome& o = batch.Outcomes()[i];
      results.push_back({{"servo", o.servo},
                         {"started", o.started},
                         {"success", o.success},
                         {"result", o.text},
                         {"line", events_.lines[i]}});
      allSucceeded = allSucceeded && o.success;
      if (!o.success && failure_.empty()) failure_ = events_.lines[i];  // not the last status, "开始升级！"
      table_ += events_.lines[i] + "\n";
    }
    document_["results"] = results;
    if (state == BatchState::Cancelled) return kExitCancelled;
    if (state == BatchState::NotStarted) return batch.FirstPreparation().fileProblem ? kExitFile : kExitFailed;
    if (c.all) ScanInto("servos");
    table_ += TableLine(op_texts::kBatchDone);
    return allSucceeded ? kExitOk : kExitFailed;
  }

  int Stream(int servo, double seconds, bool plotJuggler) {
    std::optional<TelemetryPublisher> telemetry;
    if (plotJuggler) telemetry.emplace().Open();
    std::string lines;
    // Records are collected in lines and written by endBatch, which empties it again; both hold it
    // by reference, so it must live until the reading ends.
    const auto print = [&](const StreamedStatus& s) {
      // The selected servo's stream, as the window publishes it.
      if (telemetry) telemetry->Publish(RecordKind::Info, servo, s.status.values.View());
      AppendStreamRecord(lines, {servo, s.timeUs, link_.Simulated()}, s.status.values.View());
    };
    // One write per batch; the log text nobody shows is let go as often.
    const auto endBatch = [&] {
      link_.Bus().Log().Clear();
      std::cout.write(lines.data(), std::streamsize(lines.size())).flush();
      lines.clear();
    };
    // The session holds who streams: switched on, read, switched off through it.
    link_.Bus().Receive().DiscardUnread();
    // Unread frames are discarded first, so records that arrived before the stream was asked for
    // are not counted.
    session_.SendStream(servo, true, true);
    // Truncates to whole milliseconds: 2.5 s gives 2500 and 0.0004 s gives 0. The parser's limit
    // of 86400 s gives 86,400,000, which fits an int.
    const int count = ReadStatusStream(context_, servo, int(seconds * 1000), print, endBatch);
    session_.SendStream(servo, false, false);
    std::cout.flush();
    document_["servo"] = servo;
    document_["records"] = count;
    return count > 0 ? kExitOk : kExitFailed;
  }

  int Send(const Command& c) {
    CanFrame frame = CanFrame::Make(c.identifier, c.extended ? kExtendedFormat : kStandardFormat, {});
    // Make gets no data, so length and bytes are filled in here. The copy has no bound of its own:
    // it relies on the parser's limit of 11 bytes.
    frame.length = uint8_t(c.data.size());
    std::copy(c.data.begin(), c.data.end(), frame.data.begin());
    document_["identifier"] = c.identifier;
    document_["data"] = Hex(std::string_view(reinterpret_cast<const char*>(c.data.data()), c.data.size()));
    const SendOutcome outcome = context_.bus.Send(frame);
    if (!outcome.Sent()) {
      std::string reason = NotCarriedText(frame, outcome);
      if (reason.empty()) reason = "not sent: the adapter refused the frame";
      document_["status"] = reason;
      table_ += reason + "\n";
      return kExitFailed;
    }
    table_ += "sent\n";
    return kExitOk;
  }

  Link& link_;
  // Stands before context_ and session_, which are built from it; members are initialised in order
  // of declaration, whatever the constructor lists.
  OpClock clock_;
  OpContext context_;
  ServoSession session_;
  Output output_;
  CliEvents events_;
  std::vector<int> lastScan_;
  SendAccount account_;  // opened with the runner: one runner runs one command
  json document_ = json::object();
  // Filled with --json too, since FailureText may take the error from its last line.
  std::string table_;
  std::string failure_;  // what a failed command says first, where its last status would mislead
};

}  // namespace

// The test is branched off before a Runner exists, so no session or send account is opened here
// for it. The Runner is a temporary that lives until Run returns.
int RunCommand(const Command& command, Link& link, const CancelToken& cancel, const Output& output) {
  if (command.name == "test") return RunProductionTest(command, link, cancel, output);
  return Runner(link, cancel, output).Run(command);
}

}  // namespace vornix::cli
