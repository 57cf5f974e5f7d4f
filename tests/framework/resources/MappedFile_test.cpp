// Mapped views and the mapped stream object, and the folder and file operations, over files in a test folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "framework/resources/MappedFile.h"
#include "ResourceTestEnv.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using vortan::testing::ReadFile;
using vortan::testing::ResourceTestEnv;
using vortan::testing::WriteFile;

TEST(MappedFile, StreamReadsLinesSeeksAndTells) {
  ResourceTestEnv env;
  ASSERT_TRUE(WriteFile(env / "song.txt", std::string("0123456789\nsecond\nend")));
  CMappedFile* f = dimmStreamOpen("install:/song.txt");
  ASSERT_NE(f, nullptr);
  char buf[64];
  // Size 1 copies nothing; size 5 copies four bytes of the ten.
  EXPECT_STREQ(dimmStreamReadLine(buf, 1, f), "");
  EXPECT_EQ(dimmStreamTell(f), 0);
  EXPECT_STREQ(dimmStreamReadLine(buf, 5, f), "0123");
  EXPECT_STREQ(dimmStreamReadLine(buf, sizeof buf, f), "456789\n");
  EXPECT_STREQ(dimmStreamReadLine(buf, sizeof buf, f), "second\n");
  EXPECT_STREQ(dimmStreamReadLine(buf, sizeof buf, f), "end");
  EXPECT_STREQ(dimmStreamReadLine(buf, sizeof buf, f), "") << "at the end";

  EXPECT_EQ(MemFileSeek(f, 0, 2), 0);
  EXPECT_EQ(dimmStreamTell(f), 21);
  EXPECT_EQ(dimmStreamRead(buf, 1, 4, f), 0) << "reading at the end";
  MemFileSeek(f, -3, 2);
  EXPECT_EQ(dimmStreamRead(buf, 2, 4, f), 3) << "fewer at the end";
  EXPECT_EQ(std::string(buf, 3), "end");
  MemFileSeek(f, 2, 0);
  MemFileSeek(f, 3, 1);
  EXPECT_EQ(dimmStreamRead(buf, 1, 1, f), 1);
  EXPECT_EQ(buf[0], '5');
  EXPECT_EQ(dimmStreamRead(buf, 0, 5, f), 0) << "a product below 1 is answered as it is";
  // Positions outside the data are allowed and read nothing.
  MemFileSeek(f, -100, 1);
  EXPECT_EQ(dimmStreamRead(buf, 1, 8, f), 0);
  EXPECT_STREQ(dimmStreamReadLine(buf, sizeof buf, f), "");
  MemFileSeek(f, 1000, 0);
  EXPECT_EQ(dimmStreamRead(buf, 1, 8, f), 0);
  EXPECT_EQ(dimmStreamClose(f), 0);
  EXPECT_EQ(dimmStreamOpen("install:/missing.txt"), nullptr);
  EXPECT_EQ(dimmStreamClose(nullptr), 0);

  // A mapped file is found ignoring case, and reads an empty file as empty.
  ASSERT_TRUE(WriteFile(env / "Empty.TXT", std::string()));
  CMappedFile empty;
  ASSERT_TRUE(empty.Open("install:/empty.txt"));
  EXPECT_EQ(empty.GetLength(), 0u);
  EXPECT_STREQ(empty.ReadLine(buf, sizeof buf), "");
}

TEST(MappedFile, ViewsStayInsideTheirRecord) {
  ResourceTestEnv env;
  std::string text(10000, 'a');
  text.replace(5000, 6, "middle");
  ASSERT_TRUE(WriteFile(env / "big.bin", text));
  CResFileHandle file;
  ASSERT_TRUE(dimmOpenMappedFile((env / "big.bin").c_str(), file));
  EXPECT_EQ(file.fileLength, 10000u);

  CResView v;
  // An unaligned start inside the file.
  ASSERT_TRUE(dimmMapView(file, 5000, 6, v));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Data()), 6), "middle");
  EXPECT_EQ(v.requested, 6u);
  // Writes land in the private copy only.
  std::memcpy(v.Data(), "MIDDLE", 6);
  dimmUnmapView(v);
  EXPECT_EQ(v.base, nullptr);
  EXPECT_EQ(ReadFile(env / "big.bin")->at(5000), 'm');

  ASSERT_TRUE(dimmMapView(file, 0, 0, v));
  EXPECT_EQ(v.requested, 10000u) << "length 0: the whole file";
  dimmUnmapView(v);
  EXPECT_FALSE(dimmMapView(file, 9999, 2, v));
  EXPECT_FALSE(dimmMapView(file, 10001, 0, v));
  EXPECT_FALSE(dimmMapView(file, 0xFFFFFFFFu, 2, v));
  EXPECT_EQ(v.base, nullptr);

  // An archive entry's record hands out its own range only.
  CResFileHandle entry = file;
  entry.baseOffset = 5000;
  entry.length = 6;
  ASSERT_TRUE(dimmMapView(entry, 0, 0, v));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.Data()), v.requested), "middle");
  dimmUnmapView(v);
  EXPECT_FALSE(dimmMapView(entry, 2, 5, v));
  entry.length = 6000;
  EXPECT_FALSE(dimmMapView(entry, 0, 1, v)) << "a record that runs past its file";
  // Closing the entry leaves the file's descriptor open.
  entry.length = 6;
  dimmCloseFile(entry);
  ASSERT_TRUE(dimmMapView(file, 0, 4, v));
  dimmUnmapView(v);
  ASSERT_TRUE(dimmMapRange(file, 10000, 0, v));
  EXPECT_NE(v.Data(), nullptr);
  EXPECT_EQ(v.requested, 0u);
  dimmUnmapView(v);
  dimmCloseFile(file);
  EXPECT_FALSE(file.IsOpen());

  EXPECT_FALSE(dimmOpenMappedFile((env / "nothere").c_str(), file));
  EXPECT_FALSE(dimmOpenMappedFile(env.dir.str().c_str(), file)) << "a folder is not a file";
}

TEST(MappedFile, FolderOperations) {
  ResourceTestEnv env;
  // Three levels under the user root, separated once by '\' and once by '/'.
  ASSERT_TRUE(dimmCreateDirectories("home:/one\\two/three"));
  const std::string user = dimmResolvePath("home:/");
  EXPECT_TRUE(fs::is_directory(user + "/one/two/three"));
  EXPECT_TRUE(dimmCreateDirectories("home:/one/two")) << "existing folders count";
  // An existing folder is reused whatever the case the path gives.
  ASSERT_TRUE(dimmCreateDirectories("home:/ONE/Two/four"));
  EXPECT_TRUE(fs::is_directory(user + "/one/two/four"));
  ASSERT_TRUE(WriteFile(user + "/afile", std::string("x")));
  EXPECT_FALSE(dimmCreateDirectories("home:/afile/below")) << "a file stands in the way";

  ASSERT_TRUE(WriteFile(user + "/one/a.txt", std::string("a")));
  ASSERT_TRUE(WriteFile(user + "/one/b.dat", std::string("b")));
  EXPECT_TRUE(dimmFolderHasFiles("home:/one/*.txt"));
  EXPECT_FALSE(dimmFolderHasFiles("home:/one/*.png"));
  EXPECT_TRUE(dimmFolderHasFiles("home:/one/A.TXT")) << "a plain path tests that the file exists";
  EXPECT_FALSE(dimmFolderHasFiles("home:/one/two")) << "folders are not files";
  EXPECT_TRUE(dimmFolderHasSubfolders("home:/one/*"));
  EXPECT_TRUE(dimmFolderHasSubfolders("home:/one"));
  EXPECT_FALSE(dimmFolderHasSubfolders("home:/nowhere"));

  // Read-only files are deleted too; a missing file counts as deleted.
  chmod((user + "/one/b.dat").c_str(), 0444);
  EXPECT_TRUE(dimmDeleteFile("home:/one/b.dat"));
  EXPECT_FALSE(fs::exists(user + "/one/b.dat"));
  EXPECT_TRUE(dimmDeleteFile("home:/one/b.dat"));

  // A folder with a sub-folder loses its files but stays.
  EXPECT_FALSE(dimmDeleteFolder("home:/one"));
  EXPECT_FALSE(fs::exists(user + "/one/a.txt"));
  EXPECT_TRUE(fs::is_directory(user + "/one/two"));
  EXPECT_TRUE(dimmDeleteFolder("home:/one/two/three"));
  EXPECT_FALSE(fs::exists(user + "/one/two/three"));
}
