#pragma once
// The texts the servo operations show, in UTF-8, and the pauses and limits
// that are policy rather than protocol. Every front end takes them from here.

#include <cstdint>

namespace vornix::op_texts {

// Device scan and ID change.
inline constexpr char kSendTimeout[] = "发送超时:%lld (μs)，请确保CAN设备已正确连接及上电！！";
inline constexpr char kNoDeviceFound[] = "未找到设备！\r\n";
// A register read that nobody answered within its wait.
inline constexpr char kRegisterNoAnswer[] = "读寄存器无应答：伺服 %d，Reg %d，Sub %d";
inline constexpr char kBadNewId[] = "数据不合理！！";
inline constexpr char kIdChanged[] = "ID已修改！";
inline constexpr char kIdChangeFailed[] = "ID修改失败！";
// In place of the identity of an ID that two servos answered under.
inline constexpr char kDuplicateId[] = "ID重复？";

// A sequence stopped by the user ("全部停止", Ctrl+C) where it has no failure text of its own.
inline constexpr char kOperationCancelled[] = "操作已取消";

// Factory settings.
inline constexpr char kFactoryRestored[] = "已恢复出厂！";
inline constexpr char kFactorySaved[] = "已保存出厂！";
inline constexpr char kFactoryRestoreFailed[] = "恢复出厂失败！";
inline constexpr char kFactorySaveFailed[] = "保存出厂失败！";

// Firmware image checks.
inline constexpr char kBadTargetId[] = "设备号错误！";
inline constexpr char kNoFileChosen[] = "请先选择更新文件！";
inline constexpr char kFileMissing[] = "选择的文件不存在%d\n";
inline constexpr char kUpgradeStarting[] = "开始升级！";
inline constexpr char kFileEmpty[] = "文件内容为空";
inline constexpr char kOutOfMemory[] = "申请内存出错，请关闭一些应用后重试！";
// A file the chosen transfer cannot address: its size and the largest it can carry.
inline constexpr char kFileTooLarge[] = "固件文件过大：%llu 字节，此升级方式最多可传送 %llu 字节";
inline constexpr char kThreadFailed[] = "线程创建失败！";

// Upgrade results.
inline constexpr char kResultLine[] = "ID:%02d ";
inline constexpr char kUpgradeSucceeded[] = "升级成功！";
inline constexpr char kCrcMismatch[] = "CRC校验错！";
inline constexpr char kWrongHardware[] = "固件硬件版本不正确！";
inline constexpr char kNoAnswer[] = "设备无响应！";
// The transfer ended at the first of its frames the adapter did not take.
inline constexpr char kUpgradeSendRefused[] = "适配器拒收升级帧，升级中止！";
inline constexpr char kBatchDone[] = "升级操作完成\r\n";

// Manual, register and action frames.
// A frame longer than the link carries whole: its length and what the link carries.
inline constexpr char kFrameTooLong[] = "当前接口每帧最多%d字节，%d字节的帧未发送！";
// An extended identifier on the serial link, which carries two identifier bytes.
inline constexpr char kExtendedOnSerial[] = "RS-485 链路不能发送扩展帧，未发送！";
// An identifier with more bits than its format: the identifier and the largest one.
inline constexpr char kIdentifierTooLarge[] = "帧ID 0x%X 超出范围（0~0x%X），未发送！";
// A frame the adapter did not take (its queue full, the bus off, or the library refused).
inline constexpr char kAdapterRefused[] = "适配器拒收，帧未发送！";
// The cyclic sender stops at the first row the adapter refuses: the row, counted from 1.
inline constexpr char kCycleStoppedByRefusal[] = "适配器拒收第%d行的帧，循环已停止！";
// A number outside its field's range: the lowest and the highest it takes.
inline constexpr char kValueOutOfRange[] = "数值超出范围（%lld~%lld）！";
// An operation on one servo with ID 0, which every servo on the bus obeys.
inline constexpr char kPickAServo[] = "ID 0 会发给总线上的所有伺服，请先查找设备或选择一个伺服ID！";
// Register and action frames address a servo in 7 bits.
inline constexpr char kServoBeyondRegisterField[] = "伺服ID %d 超出寄存器帧的地址范围（0~127），未发送！";
// Production tests.
inline constexpr char kVerdictLabel[] = "---------------------";
inline constexpr char kExpectedIdLabel[] = "期望ID:";
inline constexpr char kExpectedVersionLabel[] = "期望软件版本:";  // ASCII colon: the dialog's own ends in "："
// The per-unit report could not take a test's line (the verdicts stand).
inline constexpr char kReportNotWritten[] = "测试报告无法写入：%s";
// A report file whose header is an older one is not mixed with new lines.
inline constexpr char kReportStartedBeside[] = "测试报告文件的表头是旧版本，本次记录写入新文件：%s";
// The one-key test's outcome in words, beside the label colours.
inline constexpr char kOneKeyPassed[] = "一键测试合格";
inline constexpr char kOneKeyFailed[] = "一键测试不合格：";  // the failed checks follow
inline constexpr char kOneKeyCancelled[] = "一键测试已取消";
inline constexpr char kVerdictPass[] = "合格";
inline constexpr char kVerdictFail[] = "不合格";
inline constexpr char kVerdictCancelled[] = "已取消";
inline constexpr char kCheckLink[] = "帧未发出或连接已断开";  // a frame refused or the link lost
inline constexpr char kCheckSeparator[] = "、";
// The checks by the names of their buttons.
inline constexpr char kCheckDirection[] = "方向测试";
inline constexpr char kCheckSensor[] = "传咸器测试";
inline constexpr char kCheckLockPlus[] = "锁位到178度";
inline constexpr char kCheckLockMinus[] = "锁位到-178度";
// Why the direction failed, when the shaft did not come to rest after a stop.
inline constexpr char kStillTurningAfterStop[] = "停止后仍在转动";

}  // namespace vornix::op_texts

namespace vornix::op_policy {

inline constexpr int kScanSettleMs = 400;           // before the first query of a scan
inline constexpr int64_t kSendTimeoutUs = 100'000;  // a send slower than this ends the scan
inline constexpr int kLastScannedId = 255;
inline constexpr int kIdChangeAnswerMs = 100;
inline constexpr int kFactoryPrepareMs = 300;
inline constexpr int kFactoryCodeMs = 300;
inline constexpr int kFactoryDoneMs = 500;
inline constexpr int kFactoryRescanPauseMs = 2000;  // before the scan that follows a factory exchange
inline constexpr int kBatchEndPauseMs = 1500;       // before the scan that closes an upgrade batch
inline constexpr int kBatchEndId = 254;             // an upgrade batch stops at this entry
inline constexpr int kUpgradePollMs = 10;           // how often a blocking upgrade looks at its transfer

// Manual, register and action frames.
inline constexpr int kManualRowBytes = 11;           // the data bytes of one manual row
inline constexpr int kRegisterValueBytes = 64;       // the data bytes of one register write
inline constexpr int64_t kRegisterReadUs = 100'000;  // a register read waits this long for its answer
inline constexpr int kRegisterServoLimit = 127;      // the 7-bit servo field of register frames

}  // namespace vornix::op_policy

// MIT protocol test and quadruped joints.
namespace vornix::op_texts {
// A typed value that is a number but so large that no frame can carry its code.
inline constexpr char kValueCannotBeEncoded[] = "数值过大，无法编码！";
}  // namespace vornix::op_texts
// Command scripts (a bad servo ID, a file that cannot be opened and a worker
// that cannot start are told with the upgrade's texts above).
namespace vornix::op_texts {
inline constexpr char kScriptStarting[] = "开始执行文件！";
inline constexpr char kNoScriptChosen[] = "请先选择执行文件！";
inline constexpr char kScriptFileEmpty[] = "执行文文件为空！！";  // as the tool has always written it
inline constexpr char kScriptCounterStart[] = "总xxx行当前xxx行";
inline constexpr char kScriptCounter[] = "共%llu行将执行%llu行";
inline constexpr char kScriptStopped[] = "停止执行文件！";
}  // namespace vornix::op_texts
// Command scripts: what a run could not read.
namespace vornix::op_texts {
// Appended to the counter text when a run has ended: frames sent, lines with
// content that gave no frame.
inline constexpr char kScriptSummary[] = "，发送%llu帧，%llu行无法解析";
// Appended to the summary when some frames did not go out (refused by the
// adapter, or not carried by the link: then the last reason follows).
inline constexpr char kScriptNotSent[] = "，%llu帧未发送";
// A file none of whose lines gives a frame: no run, no wait.
inline constexpr char kScriptNoFrame[] = "文件中没有可发送的帧（%llu行无法解析）！";
}  // namespace vornix::op_texts

namespace vornix::op_policy {
inline constexpr int kScriptPauseMs = 10;  // one turn of a paused script worker
// Production tests.
inline constexpr int kLockSettleMs = 2000;    // a lock's time to reach its angle
inline constexpr int kAngleAnswerMs = 20;     // after the angle query
inline constexpr int kLockSequenceMs = 2300;  // from the +178 lock to the -178 one
// A one-key test whose turning half has not ended by then (a servo that
// streams nothing, or never stops) ends with both rotation verdicts failed.
inline constexpr int kRotationTimeoutMs = 20000;

}  // namespace vornix::op_policy
