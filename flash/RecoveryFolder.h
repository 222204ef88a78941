#pragma once

#include <string>

// Where recovery files go that have no input file to lie beside (a write
// from standard input, the page's writes): the user's data folder,
// $XDG_DATA_HOME/korvane/recovery, else ~/.local/share/korvane/recovery.
std::string RecoveryFolder();
// Makes the folder where missing; raises std::runtime_error naming why not.
void MakeRecoveryFolder();
// A name there no file has yet: Stem, the date and time, and a count.
std::string NewRecoveryPath(const std::string& Stem);
