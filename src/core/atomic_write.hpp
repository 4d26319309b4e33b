#pragma once
// Replacing a file's contents in one step.
#include <string>
#include <string_view>

namespace veltrane {

// Writes data to a new file beside path, syncs it and renames it over path, so readers see the
// old contents or the new ones and a failure leaves the old file as it was. An existing file
// keeps its permission bits (and owner, where allowed); a new one gets 0600 less the umask.
// When path is a symbolic link, the file it points to is replaced and the link kept.
// Throws Error "open|write|rename <path>: <reason>".
void writeFileAtomically(const std::string& path, std::string_view data);

// Writes data to a new file beside path and renames it over path: whatever stood at path, a file,
// a link or a pipe, is replaced, never followed or opened. The new file gets mode 0666 less the
// umask, as a file created at path would. Nothing is synced: for files that can be made again.
// Throws Error "open|write|rename <path>: <reason>".
void replaceFile(const std::string& path, std::string_view data);

// Removes the temporary files that writes of path left behind when their process died before
// the rename; nothing else. Only while no other process writes path, that is with its lock held,
// since a running write's temporary file looks just the same. Failures are ignored: the next
// write reports anything that matters.
void removeStaleTemporaries(const std::string& path);

}  // namespace veltrane
