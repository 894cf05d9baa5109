#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Whole-file writes that neither a crash nor a full disk can spoil, and that
// never write through a link planted beside the file: the new contents go to
// a temporary file created exclusively in the same folder, which takes the
// old file's mode (and owner where the process may set it), reaches the disk,
// and is renamed over the file. A path that is a link is written at its
// target and stays a link. Writers of one folder take turns on a lock of the
// folder, so a read-modify-write never loses another writer's change.
//
// Each returns 0, or the errno of the step that failed; after a failure the
// file is exactly as it was and no temporary file is left.
namespace vireo {

int ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

// Reads the file (empty when it does not exist) and replaces it with what
// `edit` makes of the text, all under the folder's lock.
int EditFileContents(const std::filesystem::path& path,
                     const std::function<std::string(const std::string&)>& edit);

// The file a path names once every link on the way is followed; a dangling
// link names the file it would create. 0 or the errno (ELOOP for a cycle).
int ResolveLinks(std::filesystem::path path, std::filesystem::path* resolved);

}  // namespace vireo
