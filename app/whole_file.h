// The files desktrio keeps for itself (its settings, the queue journal): each is written
// whole or not at all, in directories that are the user's own.
#pragma once

#include <string>

// Makes dir and the directories on the way to it that are missing, as the user's own (0700);
// false with "cannot make DIR: why".
bool app_make_dirs(const std::string& dir, std::string* error);

// Writes text as the file name in the directory dir_fd (AT_FDCWD: the names are paths):
// first into temp there, mode 0600 and never through a link, which then takes name's place,
// so that a reader finds the old file or the new one, whole. With durable, the text and the
// change of name reach the disk before it returns. On failure errno says why, the temporary
// file is gone, and the result says what failed: the temporary file could not be made, or
// the writing after it.
enum class app_write_failure { none, temp, write };
app_write_failure app_write_whole(int dir_fd, const std::string& temp, const std::string& name,
                                  const std::string& text, bool durable);
