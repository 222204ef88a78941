#pragma once

#include <string>
#include <sys/types.h>

// What a path names on the disk, to tell when two paths name one file:
// the same device and inode (a hard link, a symbolic link, another
// spelling), or, for a file not made yet, the same place in the same folder.
struct TFileIdentity {
    bool Exists = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    // The null device, which any number of outputs may share.
    bool Null = false;
    // The folder resolved, with the name in it (links followed, a dangling
    // one to the file it would make).
    std::string Place;
};

TFileIdentity IdentityOf(const std::string& Path);
bool SameFile(const TFileIdentity& A, const TFileIdentity& B);
