// libFuzzer target for the profile file reader (Setting2.ini and the dialogs'
// files). The input is a file's bytes. Properties:
// - a file read and saved unchanged comes back byte for byte, also when a key
//   is set to the value it already reads as;
// - a set of keys written into it reads back exactly after a save and reload,
//   and every other key still reads as before.
// The keys and values set are taken from the input itself.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "dialogs/profile_file.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using vornix::ProfileFile;

constexpr int kWholeValue = 1 << 20;  // a read buffer no value fills
constexpr int kSectionCount = 4;
constexpr int kKeysPerSection = 16;

const QString& Section(int index) {
  static const QString sections[kSectionCount] = {"EditContent", "PCAN", "蓝马", "Other"};
  return sections[index];
}

const QString& Key(int index) {
  static const auto keys = [] {
    std::array<QString, kKeysPerSection> all;
    for (int i = 0; i < kKeysPerSection; ++i) all[i] = QStringLiteral("Edit%1").arg(i);
    return all;
  }();
  return keys[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(input), qsizetype(size));
  const ProfileFile read("fuzz.ini", bytes);
  FUZZ_CHECK(read.Bytes() == bytes);

  std::map<std::pair<int, int>, QString> before;
  ProfileFile same = read;
  for (int s = 0; s < kSectionCount; ++s)
    for (int k = 0; k < kKeysPerSection; ++k) {
      const QString value = read.GetString(Section(s), Key(k), kWholeValue);
      before[{s, k}] = value;
      FUZZ_CHECK(read.GetString(Section(s), Key(k), 8).size() <= 7);
      // Values with a line break inside cannot be written back as they are.
      if (!value.isEmpty() && !value.contains(QLatin1Char('\r'))) same.SetString(Section(s), Key(k), value);
    }
  FUZZ_CHECK(same.Bytes() == bytes);

  // Up to eight keys, each from four bytes of the input: section, key, and
  // where and how long its value's slice of the input is.
  ProfileFile changed = read;
  std::map<std::pair<int, int>, QString> set;
  for (size_t at = 0; at + 4 <= size && set.size() < 8; at += 4 + input[at + 3] % 16) {
    const int s = input[at] % kSectionCount, k = input[at + 1] % kKeysPerSection;
    const size_t from = input[at + 2] % size, length = std::min<size_t>(input[at + 3], size - from);
    QString value = QString::fromUtf8(reinterpret_cast<const char*>(input + from), qsizetype(length));
    changed.SetString(Section(s), Key(k), value);
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    set[{s, k}] = value;
  }
  const ProfileFile reloaded("fuzz.ini", changed.Bytes());
  for (const auto& [where, value] : before) {
    const auto it = set.find(where);
    const QString expected = it == set.end() ? value : it->second;
    FUZZ_CHECK(reloaded.GetString(Section(where.first), Key(where.second), kWholeValue) == expected);
  }
  return 0;
}
