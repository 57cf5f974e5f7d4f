// Resource sources: the two path roots, the registered folder list and its precedence, folder scans, the source choice, the installation-file opener, the language switch and the resource-file writers.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/CString.h"

class CResource;
struct CResFileHandle;

// One registered resource folder. Later entries of the list take precedence
// over earlier ones; the empty path (id 999) is the save slot, whose
// resources exist only as attached data.
struct CResourceFolder {
  CString path;
  int32_t id = -1;
};

// Computes the installation root (the current folder) and the user root (the
// Documents folder, "/", the application name). A root that cannot be found
// is empty, so its paths resolve against the current folder.
void dimmSetRoots();

// "home:/x" → user root + "/x", "install:/x" → installation root + "/x"
// (prefixes case-sensitive), or "x" under the current folder while that root
// is empty; any other path unchanged. The answer lives in the
// shared formatting ring: use or copy it before the next formatted text.
const char* dimmResolvePath(const char* path);

// The file a path names: dimmResolvePath, then each component matched
// ignoring case where the exact path is missing (vortan::ResolvePath). Every
// file and folder call of the resources goes through this one; a null path
// gives "".
std::string dimmResolvedPath(const char* path);

// A copy of folder entry `index`; an empty entry with id -1 outside the list.
CResourceFolder dimmGetSearchFolder(int32_t index);
int32_t dimmGetSearchFolderCount();
// Index of the save slot in the folder list (-1 before the first scan).
int32_t dimmGetSaveSlot();

// The current language code ("en_US").
const char* dimmGetLanguage();
// The movies subfolder: "movies", or "movies/lo" without SSE3.
const char* dimmGetMoviesFolder();

// Attaches to folders and archive entries every resource whose file matches
// name and extension ("*" for any), folder by folder in list order.
void dimmScanFolder(const char* name, const char* extension);

// Makes the resource's bytes resident from its chosen source (loose file,
// archive entry or BIF); answers them, or null when the source fails.
const uint8_t* dimmLoadResourceData(CResource* resource);

// Reads the file at `path` whole into the resource (owned), recording
// `folderIndex`, or the save slot when `inSaveSlot`. False, with the resource
// unchanged, when the file cannot be read.
bool dimmLoadLooseFile(CResource* resource, const char* path, int32_t folderIndex, bool inSaveSlot);

// Opens an installation file: for "install:/..." paths, archive entries and
// language folders are tried before the loose file. True when opened.
bool dimmResolveLanguagePath(const char* path, CResFileHandle& out);

// Switches the language folders to `code`, unloads every resident sound and
// rescans. A code that could not name a folder (separator, ':', "..") is
// refused with a log line.
void dimmSetLanguage(const char* code);

// Writes bytes as "<folder>/<name>.<ext>" (folders created), then rescans for
// that name. False, with a logged line, when the name is unsafe, the type has
// no extension or the write fails.
bool dimmWriteResourceFile(const char* folder, const char* name, int32_t type, const void* bytes, uint32_t size);
// As dimmWriteResourceFile, then unloads every registered resource of that
// type and name (all of the type for an empty name) before the rescan.
bool dimmReplaceResourceFile(const char* folder, const char* name, int32_t type, const void* bytes, uint32_t size);
// Deletes "<folder>/<name>.<ext>" (folders created first); a failed delete is
// ignored.
bool dimmDeleteResourceFile(const char* folder, const char* name, int32_t type);

// True when a resource name (from data, a save or a peer) may form a path:
// not empty, no '/', '\' or ':' and no "..".
bool dimmIsSafeResourceName(const char* name);
