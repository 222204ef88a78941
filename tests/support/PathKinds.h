#pragma once

#include <map>
#include <string>
#include <vector>

// Every kind of path a user may give for a file the program keeps between
// runs (a flash image, a bench state), made in a scratch folder, with what the
// program must answer at once: the cause it refuses with, or nothing when it
// takes the path (a link is followed to its file).
struct TPathKind {
    const char* Name;
    // Refused for a run that may change the file; nullptr: taken.
    const char* ChangingCause;
    // Refused for a run that only reads it; nullptr: taken (a path that names
    // no file yet starts afresh, and no file is made).
    const char* ReadingCause;
    // Permissions decide it: root runs it as nobody.
    bool AsAUser;
};

const std::vector<TPathKind>& PathKinds();
// Makes the kind's path in Folder (the link's file holding Contents) and
// returns it.
std::string MakePath(const TPathKind& Kind, const std::string& Folder, const std::string& Contents);
// The command, run as someone permissions apply to when the kind asks for it
// and the tests run as root (who ignores them).
std::vector<std::string> RunAs(const TPathKind& Kind, std::vector<std::string> Command);
// The file a link made by MakePath leads to.
std::string LinkedFile(const std::string& Folder);
// Every entry under Folder: its kind, a link's target, a file's bytes.
std::map<std::string, std::string> FolderEntries(const std::string& Folder);
