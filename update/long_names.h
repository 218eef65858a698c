// Whether a row's path reaches the file the row names and not one it only aliases. A
// Windows file system opens a file by its 8.3 short name as well as by its long one, so
// `LONGFI~1.TXT` can be `longfilename.txt` and, under Wine, `_TAR~KDA` the state folder.
// POSIX file systems give no file a second name of that kind (long_names_posix.cpp);
// long_names_win.cpp asks the file system.
#pragma once

#include <string>

namespace tarvelo {

struct LongNameCheck {
  bool own = true;       // every component that exists is named by its file's long name
  std::string path;      // when not: the row's path up to that component, as the row spells it
  std::string longName;  // that file's long name, when it could be read
  int error = 0;         // the system's code when the component could not be opened or its name read
};

// Walks the components of `relative` ('\' or '/' separated) below `root`, which itself
// is not asked. Each one that exists is opened without following a link and its long
// name compared with the row's component as Windows compares names (WindowsNameKey).
// A component that does not exist, or is a file or a link, ends the walk: nothing lies
// below it but through it. One that cannot be opened or read counts against the row: it
// is not known to be its own.
LongNameCheck NamesItsOwnLongName(const std::string& root, const std::string& relative);

}  // namespace tarvelo
