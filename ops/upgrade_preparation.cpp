#include "ops/upgrade_preparation.h"

#include <cstdio>

#include "ops/field_ranges.h"
#include "ops/op_texts.h"

namespace vornix {
namespace {

// The reasons without the line break some of them end in.
std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

uint64_t LargestImage(TransferProtocol protocol) {
  return protocol == TransferProtocol::RegisterFrames ? kLargestRegisterFrameImage : kLargestCommandFrameImage;
}

UpgradePreparation PrepareUpgradeImage(int target, const UpgradeRequest& request, OpEvents& events) {
  UpgradePreparation result;
  auto message = [&](const std::string& text) {
    events.Message(text);
    result.failure = OneLine(text);
    return result;
  };
  auto status = [&](const char* text) {
    events.Status(text);
    result.failure = text;
  };
  char text[200];
  auto fileMissing = [&](int errorNumber) {
    std::snprintf(text, sizeof text, op_texts::kFileMissing, errorNumber);
    return message(text);
  };
  // 0 is every servo; above 255 the command frames would address another one.
  if (!field_range::kCommandServo.Holds(target)) return message(op_texts::kBadTargetId);
  result.fileProblem = true;  // from here on, every refusal is the file's
  if (request.firmwarePath.empty()) return message(op_texts::kNoFileChosen);
  const uint64_t largest = LargestImage(request.protocol);
  ImageLoad load = LoadUpgradeImage(request.firmwarePath, largest, request.crcPolynomial);
  switch (load.error) {
    case ImageLoadError::CannotOpen:
      return fileMissing(load.errorNumber);
    case ImageLoadError::TooLarge:
      std::snprintf(text, sizeof text, op_texts::kFileTooLarge, static_cast<unsigned long long>(load.fileSize),
                    static_cast<unsigned long long>(largest));
      return message(text);
    default:
      break;
  }
  status(op_texts::kUpgradeStarting);
  switch (load.error) {
    case ImageLoadError::Empty:
      status(op_texts::kFileEmpty);
      return result;
    case ImageLoadError::OutOfMemory:
      result.fileProblem = false;
      return message(op_texts::kOutOfMemory);
    case ImageLoadError::ReadFailed:
      return fileMissing(load.errorNumber);
    default:
      break;
  }
  result.failure.clear();
  result.fileProblem = false;
  result.image = std::move(load.image);
  return result;
}

}  // namespace vornix
