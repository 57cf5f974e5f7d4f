// Cloud copies: version files and the copy into the save folders.
#include "framework/resources/CloudSave.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/core/CFileFind.h"
#include "framework/core/Log.h"
#include "framework/core/ReplacingFile.h"
#include "framework/core/Paths.h"
#include "framework/resources/MappedFile.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"

namespace vortan {

bool IsSafeCloudPart(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  return part.find_first_of("/\\:") == std::string_view::npos;
}

bool IsSafeCloudName(std::string_view name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos) return false;
  // "..x.cloud" or "a..cloud" hide a dot-only part that some joins would
  // read as a folder step.
  size_t start = 0;
  while (true) {
    size_t dot = name.find('.', start);
    if (dot == start) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
    if (start == name.size()) return false;
  }
}

bool WriteCloudMeta(const char* metaPath, uint64_t version) {
  std::string path = ResolvePath(dimmResolvePath(metaPath));
  char text[32];
  int n = std::snprintf(text, sizeof text, "%" PRIu64, version);
  // Beside the old one first: a cut version file would read as another
  // version and bring an older copy over the save.
  ReplacingFile out;
  bool ok = out.Open(path, 0644) && out.Write(text, size_t(n)) && out.Commit();
  if (!ok) LogError("%s: writing the cloud version failed", path.c_str());
  return ok;
}

}  // namespace vortan

uint64_t dimmReadCloudMeta(const char* path) {
  std::string meta = std::string(path ? path : "") + ".meta";
  vortan::LogInfo("read meta file: %s", meta.c_str());
  std::string resolved = vortan::ResolvePath(dimmResolvePath(meta.c_str()));
  int fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[257];
  ssize_t n = read(fd, text, 256);
  close(fd);
  if (n <= 0) return 0;
  uint64_t value = 0;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + uint64_t(text[i] - '0');
  return value;
}

void dimmCopyFromCloud() {
  vortan::LogInfo("dimmCopyFromCloud()");
  std::string folder = dimmResolvePath("home:/cloudsave");
  CFileFind find;
  bool more = find.FindFile((folder + "/*.cloud").c_str());
  while (more) {
    more = find.FindNextFile();
    if (find.IsDots() || find.MatchesMask(CFileFind::kAttrDirectory)) continue;
    std::string cloudName = find.GetFileName().GetString();
    std::string cloudPath = find.GetFilePath().GetString();
    size_t underscore = cloudName.find('_');
    size_t dot = cloudName.find('.');
    std::string saveFolder = underscore == std::string::npos ? "" : cloudName.substr(0, underscore);
    std::string saveName = underscore == std::string::npos || dot < underscore
                               ? ""
                               : cloudName.substr(underscore + 1, dot == std::string::npos ? std::string::npos
                                                                                          : dot - underscore - 1);
    // The name came from the cloud: it must not lead out of the user folder.
    if (!vortan::IsSafeCloudName(cloudName) || !vortan::IsSafeCloudPart(saveFolder) ||
        !vortan::IsSafeCloudPart(saveName)) {
      vortan::LogWarn("%s: cloud file name does not name a save folder, skipped", cloudPath.c_str());
      continue;
    }
    std::string savePath = dimmResolvePath(("home:/" + saveFolder + "/" + saveName).c_str());
    int64_t cloudVersion = int64_t(dimmReadCloudMeta(cloudPath.c_str()));
    int64_t localVersion = int64_t(dimmReadCloudMeta((savePath + "/" + cloudName).c_str()));
    vortan::LogInfo("----");
    vortan::LogInfo("cloudName = %s", cloudName.c_str());
    vortan::LogInfo("cloudPath = %s", cloudPath.c_str());
    vortan::LogInfo("saveName = %s", saveName.c_str());
    vortan::LogInfo("savePath = %s", savePath.c_str());
    vortan::LogInfo("%lld", static_cast<long long>(cloudVersion));
    vortan::LogInfo("%lld", static_cast<long long>(localVersion));
    bool complete = dimmFolderHasFiles((savePath + "/VORTAN.gam").c_str()) &&
                    dimmFolderHasFiles((savePath + "/VORTAN.sav").c_str());
    if (complete && localVersion >= cloudVersion) continue;
    if (complete) {
      savePath += "_CLOUD_VERSION";
      saveName += "_CLOUD_VERSION";
    }
    if (!dimmUnzipToFolder(cloudPath.c_str(), savePath.c_str())) {
      // Without the unpacked files a version file would mark a save that is
      // not there as up to date, and the next copy would skip it.
      vortan::LogError("%s: the cloud copy could not be unpacked into %s", cloudPath.c_str(), savePath.c_str());
      continue;
    }
    std::string metaPath = savePath + "/" + cloudName + ".meta";
    vortan::LogInfo("metaPath = %s", metaPath.c_str());
    vortan::WriteCloudMeta(metaPath.c_str(), uint64_t(cloudVersion));
  }
}
