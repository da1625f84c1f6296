/*
 * Tests reading and changing ini files: values are looked up by section and key, changed with
 * SetString, and written out by Save or handed back by Bytes. Some tests go through a real file in
 * a temporary folder; others pass the bytes to the constructor. A recurring check is that a change
 * leaves the other lines byte for byte.
 */
#include "dialogs/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

namespace vornix {
namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(ProfileFile, ReadsValuesWholeAndCutsToTheBuffer) {
  QTemporaryDir dir;
  const QString path = dir.filePath("s.ini");
  const QByteArray longValue(300, 'x');
  // The Edit1 in the other section must not be found. Edit2 shows that the key's case does not
  // matter and that blanks and quotes around the value are dropped.
  Write(path, "[Other]\r\nEdit1=no\r\n[EditContent]\r\nEdit1=a,b\r\n edit2 = \"quoted\" \r\nEdit3=" + longValue +
                  "\r\nEdit4=\r\nEdit5=中文\r\n");
  const ProfileFile file(path);
  EXPECT_EQ(file.GetString("EditContent", "Edit1", 260), "a,b");
  EXPECT_EQ(file.GetString("EditContent", "Edit2", 260), "quoted");
  // The size counts a place for the end of the text, so 260 leaves 259 of the 300 characters.
  EXPECT_EQ(file.GetString("EditContent", "Edit3", 260), QString(259, 'x'));
  EXPECT_EQ(file.GetString("EditContent", "Edit4", 260), "");
  EXPECT_EQ(file.GetString("EditContent", "Edit5", 260), "中文");
  EXPECT_EQ(file.GetString("EditContent", "Edit9", 260), "");
  EXPECT_EQ(file.GetString("Missing", "Edit1", 260), "");
}

TEST(ProfileFile, WritesInPlaceAndKeepsOtherLines) {
  QTemporaryDir dir;
  const QString path = dir.filePath("s.ini");
  Write(path, "; comment\r\n[EditContent]\r\nEdit0=old\r\n\r\n[Tail]\r\nx=1\r\n");
  ProfileFile file(path);
  file.SetString("EditContent", "Edit0", "new");
  file.SetString("EditContent", "Edit1", "");
  file.SetString("Fresh", "Edit0", "v");
  ASSERT_TRUE(file.Save());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The new Edit1 goes before the blank line that closes its section, and the unknown section is
  // appended at the end.
  EXPECT_EQ(f.readAll(), QByteArray("; comment\r\n[EditContent]\r\nEdit0=new\r\nEdit1=\r\n\r\n[Tail]\r\nx=1\r\n"
                                    "[Fresh]\r\nEdit0=v\r\n"));
}

TEST(ProfileFile, MissingOrGarbageFileReadsEmpty) {
  QTemporaryDir dir;
  EXPECT_EQ(ProfileFile(dir.filePath("none.ini")).GetString("EditContent", "Edit0", 260), "");
  const QString path = dir.filePath("garbage.ini");
  QByteArray junk;
  // Since 131 is odd, the product modulo 256 takes every byte value once in 256 steps, so the 4096
  // bytes hold each value 16 times, line ends and zeros included.
  for (int i = 0; i < 4096; ++i) junk.append(char((i * 131) % 256));
  Write(path, junk);
  const ProfileFile file(path);
  for (int i = 0; i < 56; ++i) EXPECT_LE(file.GetString("EditContent", QString("Edit%1").arg(i), 260).size(), 259);
}

// Bytes from a Chinese Windows PC: GBK text, CRLF and LF line ends, no line end at the very end.
const QByteArray kGbkFile =
    "; \xd7\xa2\xca\xcd\r\n"  // "; 注释"
    "[EditContent]\r\n"
    "Edit21=D:\\\xb9\xcc\xbc\xfe\\\xb5\xe7\xbb\xfa.bin\r\n"  // "D:\固件\电机.bin"
    "Edit23=\xb0\xe6\xb1\xbe\n"                              // "版本"
    "[\xc6\xe4\xcb\xfb]\r\n"                                 // "[其他]"
    "\xc3\xfb\xd7\xd6=\xb5\xe7\xbb\xfa";                     // "名字=电机"

TEST(ProfileFile, GbkValuesReadAsTextAndUnchangedLinesKeepTheirBytes) {
  const ProfileFile read("s.ini", kGbkFile);
  EXPECT_EQ(read.GetString("EditContent", "Edit21", 260), "D:\\固件\\电机.bin");
  EXPECT_EQ(read.GetString("EditContent", "Edit23", 260), "版本");
  EXPECT_EQ(read.GetString("其他", "名字", 260), "电机");

  // Setting a value equal to the one read must not rewrite the line, or its GBK bytes would be
  // lost.
  ProfileFile same = read;
  same.SetString("EditContent", "Edit21", "D:\\固件\\电机.bin");  // what a window writes back at close
  same.SetString("EditContent", "Edit23", "版本");
  EXPECT_EQ(same.Bytes(), kGbkFile);

  ProfileFile changed = read;
  changed.SetString("EditContent", "Edit23", "新版本");
  changed.SetString("其他", "新", "x");
  // The changed line and the new entry are UTF-8 with CRLF, though Edit23 ended in a bare LF
  // before. The file then mixes two encodings, and rereading must still decode both Edit21 and
  // Edit23.
  QByteArray expected = kGbkFile;
  expected.replace("Edit23=\xb0\xe6\xb1\xbe\n", QString("Edit23=新版本\r\n").toUtf8());
  // The old last line had no line end, so one is put before the new entry.
  expected += "\r\n\xe6\x96\xb0=x\r\n";
  EXPECT_EQ(changed.Bytes(), expected);
  const ProfileFile reread("s.ini", changed.Bytes());
  EXPECT_EQ(reread.GetString("EditContent", "Edit23", 260), "新版本");
  EXPECT_EQ(reread.GetString("EditContent", "Edit21", 260), "D:\\固件\\电机.bin");
}

TEST(ProfileFile, EveryValueReadsBackAsWritten) {
  // Reading drops outer blanks, so a value that has them is written in quotes to survive the round
  // trip.
  const QString values[] = {"plain", "  blanks around  ", "\"quoted\"", "'single'", "\"half", "", "a\r\nb"};
  ProfileFile file("s.ini", "[EditContent]\r\nEdit0=x\r");  // last line ends in a lone CR
  for (int i = 0; i < 7; ++i) file.SetString("EditContent", QString("Edit%1").arg(i + 1), values[i]);
  const ProfileFile reread("s.ini", file.Bytes());
  EXPECT_EQ(reread.GetString("EditContent", "Edit0", 260), "x");
  for (int i = 0; i < 7; ++i) {
    const QString expected = i == 6 ? "a  b" : values[i];  // a line break becomes a blank
    EXPECT_EQ(reread.GetString("EditContent", QString("Edit%1").arg(i + 1), 260), expected) << i;
  }
  EXPECT_TRUE(file.Bytes().startsWith("[EditContent]\r\nEdit0=x\r\nEdit1=plain\r\nEdit2=\"  blanks around  \"\r\n"));
}

TEST(ProfileFile, AFifoReadsAsEmptyInsteadOfBlocking) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Setting2.ini");
  ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const ProfileFile file(path);  // a plain open would wait for a writer for ever
  EXPECT_EQ(file.Bytes(), QByteArray());
}

// Save does not create missing folders; it reports the failure by its result.
TEST(ProfileFile, SaveFailsWhenTheFolderIsMissing) {
  QTemporaryDir dir;
  ProfileFile file(dir.filePath("no/such/folder/s.ini"));
  file.SetString("EditContent", "Edit0", "x");
  EXPECT_FALSE(file.Save());
}

}  // namespace
}  // namespace vornix
