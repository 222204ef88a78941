#include "FileIdentity.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Links followed as far as they lead; a name whose file does not exist stays.
std::string Resolved(std::string Path)
{
    for (int Hops = 0; Hops < 40; ++Hops) {
        char Target[PATH_MAX];
        const ssize_t Length = readlink(Path.c_str(), Target, sizeof Target - 1);
        if (Length <= 0)
            break;
        const std::string Link(Target, size_t(Length));
        const size_t Slash = Path.rfind('/');
        Path = Link.front() == '/' || Slash == std::string::npos ? Link : Path.substr(0, Slash + 1) + Link;
    }
    return Path;
}

std::string PlaceOf(const std::string& Path)
{
    const std::string Followed = Resolved(Path);
    const size_t Slash = Followed.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Followed.substr(0, Slash);
    const std::string Name = Slash == std::string::npos ? Followed : Followed.substr(Slash + 1);
    char Real[PATH_MAX];
    return (realpath(Folder.c_str(), Real) ? std::string(Real) : Folder) + "/" + Name;
}

} // namespace

TFileIdentity IdentityOf(const std::string& Path)
{
    TFileIdentity File;
    struct stat Found { };
    if (stat(Path.c_str(), &Found) == 0) {
        File.Exists = true;
        File.Device = Found.st_dev;
        File.Inode = Found.st_ino;
        File.Null = S_ISCHR(Found.st_mode) && Found.st_rdev == makedev(1, 3);
    }
    File.Place = PlaceOf(Path);
    return File;
}

bool SameFile(const TFileIdentity& A, const TFileIdentity& B)
{
    if (A.Null || B.Null)
        return false;
    if (A.Exists && B.Exists)
        return A.Device == B.Device && A.Inode == B.Inode;
    return A.Place == B.Place;
}
