/*
 * Builds a FIFO and a three-byte file in a temporary folder, then runs the open and the read over
 * paths that must be refused, each with its own errno value, and last reads the good file back
 * whole.
 */
#include "transport/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cerrno>
#include <fstream>

namespace vornix {
namespace {

TEST(RegularFile, OnlyARegularFileIsOpenedAndNothingElseBlocks) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = folder + "/file.bin";
  // The explicit length 3 keeps the zero byte and what follows it; built from the bare literal,
  // the string would end after "a", and a read that stops at a zero byte would go unnoticed.
  std::ofstream(file, std::ios::binary) << std::string("a\0b", 3);
  const struct {
    std::string path;
    int error;
  } refused[] = {
      {fifo, EINVAL},  // nobody writes it: a plain open would never return
      {"/dev/null", EINVAL}, {folder, EISDIR}, {folder + "/missing", ENOENT}, {file + "/below", ENOTDIR},
  };
  for (const auto& c : refused) {
    int error = 0;
    std::string contents = "untouched";
    EXPECT_EQ(OpenRegularFile(c.path, error), -1) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_FALSE(ReadRegularFile(c.path, contents, error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  int error = 0;
  std::string contents;
  ASSERT_TRUE(ReadRegularFile(file, contents, error)) << error;
  EXPECT_EQ(contents, std::string("a\0b", 3));
}

}  // namespace
}  // namespace vornix
