// Well-known folders on this system, in place of the Windows ones.
#pragma once

#include <string>

namespace pbase {

std::string ProgramPath();   // the running program's file
std::string ProgramFolder(); // its folder
std::string HomeFolder();
std::string ConfigFolder();    // $XDG_CONFIG_HOME or ~/.config
std::string DocumentsFolder(); // XDG_DOCUMENTS_DIR from user-dirs.dirs, else ~/Documents
std::string TempFolder();      // $TMPDIR or /tmp

} // namespace pbase
