// A short, repeatable pass of a libFuzzer target without libFuzzer, for the
// test run: seed lines of the target's format, mutated byte by byte with a
// fixed seed, plus binary noise, NUL bytes and a megabyte-long line.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz target linked with this main. The calls below ignore its result, so a failed
// property shows only when the target aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main() {
  const std::vector<std::string> seeds = {
      "1234.568 <S> 00 05:ef 01 \r\n10.0 <R> 00 14 01 83:01 02:30\n",
      "00 05:a1 00 10:250\n\xEF\xBC\x9A"
      "ef\n",
      "     1)      1059.900 1  Rx        0005 -  8    a1 02 03 04 05 06 07 08 09 0a\n",
      "      2      1060.250 DT     0005 Rx 8  aa 02 03 04 05 06 07 08\n;comment\n",
      "(1436509052.249713) vcan0 044#2A366C2BBA\n(0.5) can0 12345678##1aabb\n",
      ";$FILEVERSION=2.1\n;$COLUMNS=N,O,T,B,I,d,R,L,D\n      1  1.000 DT 1  0005 Tx -  2  a1 02\n"
      "      2  2.000 DT 1  00000005 Rx -  1  01\n",
      ";$FILEVERSION=1.1\n     1)   1.0  Rx   0005  8  RTR\n     2)   2.5  Tx   0005  2  aa 01\n",
      ";   Message Number\n;   |   Time Offset (ms)\n;   |   |   Bus\n;   |   |   |   Type\n;   |   |   |   |   ID (hex)\n"
      ";   |   |   |   |   |   Data Length Code\n;   |   |   |   |   |   |   Data Bytes (hex) ...\n"
      "     1)   0.000 1  Tx   18FF1234  1  01\n",
  };
  // The standard fixes this generator's sequence, so adding, removing or reordering a draw changes
  // every later input.
  std::mt19937 dice(14);
  auto run = [](const std::string& s) { LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  for (int round = 0; round < 20000; ++round) {
    // Works on a copy, so edits never build up in the seeds; with eight seeds, round 9 starts from
    // seeds[1].
    std::string input = seeds[size_t(round) % seeds.size()];
    const int edits = 1 + int(dice() % 8);
    for (int e = 0; e < edits; ++e) {
      // The extra position lets an insert append, and keeps the divisor above zero once erasures
      // have emptied the input.
      const size_t at = dice() % (input.size() + 1);
      switch (dice() % 3) {
        case 0:
          input.insert(at, 1, char(dice()));
          break;
        case 1:
          if (at < input.size()) input.erase(at, 1);
          break;
        default:
          // At size() sits the string's terminator, which must not be overwritten, so that draw
          // leaves the input unchanged.
          if (at < input.size()) input[at] = char(dice());
      }
    }
    run(input);
  }
  std::string noise(4096, '\0');
  for (char& c : noise) c = char(dice());
  run(noise);
  run(std::string(1 << 20, '9') + " <S> 00 05:ef\n");
  // No newline follows, so the input ends inside its last line.
  run(std::string(1 << 20, ' ') + "1");
  return 0;
}
