#include "KeptFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* Dangling = "it is a symbolic link to a file that does not exist";

// An open's failure as the other file messages say it.
std::string OpenFailure(int Error)
{
    if (Error == EISDIR)
        return "it is a folder";
    if (Error == ELOOP)
        return "its symbolic links lead round in a loop";
    return std::strerror(Error);
}

// A name that opens as nothing (ENOENT) yet is there: a link whose file is
// gone. Followed, it would make a file wherever the link points (an
// unmounted disk's folder), so it is refused.
bool IsDanglingLink(const std::string& Path)
{
    struct stat Link { };
    return lstat(Path.c_str(), &Link) == 0 && S_ISLNK(Link.st_mode);
}

} // namespace

TKeptFile::TKeptFile(const std::string& Path, const std::string& What, uint64_t Size, bool Exact, bool MayChange,
    const std::function<void()>& Opened)
    : Path(Path)
    , What(What)
    , Size(Size)
    , Exact(Exact)
{
    try {
        // Another run may put a new file in place between the open and the
        // lock (the lock then holds the old one), or make or remove it
        // between the opens that look for it and make it: the path is opened
        // again, a bounded number of times.
        for (int Tries = 0; !Open(MayChange, Opened); ++Tries) {
            if (Tries == 100)
                Refuse("it is being replaced again and again");
            Release();
            Created = false;
        }
        if (Descriptor >= 0 && !Created)
            Load();
        if (MayChange)
            Output.emplace(Path);
    } catch (...) {
        Release();
        throw;
    }
}

bool TKeptFile::Open(bool MayChange, const std::function<void()>& Opened)
{
    if (MayChange) {
        if (!OpenForChange())
            return false;
    } else {
        Descriptor = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (Descriptor < 0 && errno == ENOENT && IsDanglingLink(Path))
            Refuse(Dangling);
        if (Descriptor < 0 && errno == ENOENT)
            return true; // what it keeps starts afresh, and no file is made
        if (Descriptor < 0)
            Refuse(OpenFailure(errno));
    }
    struct stat Found { };
    if (fstat(Descriptor, &Found) != 0)
        Refuse(std::strerror(errno));
    if (S_ISDIR(Found.st_mode))
        Refuse(OpenFailure(EISDIR));
    if (!S_ISREG(Found.st_mode))
        Refuse("a " + What.substr(What.find(' ') + 1) + " must be a regular file");
    if (Opened)
        Opened();
    if (flock(Descriptor, (MayChange ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        Refuse(errno == EWOULDBLOCK ? "another run of korvane-cli or Korvane is using it" : std::strerror(errno));
    struct stat Named { };
    return stat(Path.c_str(), &Named) == 0 && Named.st_dev == Found.st_dev && Named.st_ino == Found.st_ino;
}

TKeptFile::~TKeptFile()
{
    Release();
}

void TKeptFile::Release()
{
    // A new file that was never written goes again, if it is still ours.
    struct stat Ours {
    }, Named{};
    if (Created && !Written && fstat(Descriptor, &Ours) == 0 && stat(Path.c_str(), &Named) == 0
        && Ours.st_dev == Named.st_dev && Ours.st_ino == Named.st_ino)
        unlink(Path.c_str());
    if (Descriptor >= 0)
        close(Descriptor);
    Descriptor = -1;
}

void TKeptFile::Refuse(const std::string& Why) const
{
    throw TFileError("cannot use " + What + " " + Path + ": " + Why, Why);
}

// The file is made at once when missing, so that a second run finds it and
// its lock; a failed run removes it again. False when the name changed
// between the two opens, to be opened again.
bool TKeptFile::OpenForChange()
{
    Descriptor = open(Path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (Descriptor < 0 && errno == ENOENT) {
        // O_EXCL makes no file through a link: a dangling one answers EEXIST.
        Descriptor = open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Descriptor < 0 && errno == EEXIST && IsDanglingLink(Path))
            Refuse(Dangling);
        if (Descriptor < 0 && errno == EEXIST)
            return false; // another run made it meanwhile
        Created = Descriptor >= 0;
    }
    if (Descriptor < 0)
        Refuse(OpenFailure(errno));
    return true;
}

void TKeptFile::Load()
{
    struct stat Found { };
    fstat(Descriptor, &Found);
    const auto Length = static_cast<uint64_t>(Found.st_size);
    if (Exact && Length != Size)
        Refuse("it holds " + std::to_string(Length) + " bytes, not the chip's " + std::to_string(Size));
    if (!Exact && Length > Size)
        Refuse("it holds " + std::to_string(Length) + " bytes, more than the " + std::to_string(Size) + " it can");
    std::vector<uint8_t> Bytes(Length);
    for (uint64_t Done = 0; Done < Length;) {
        const ssize_t Got = pread(Descriptor, Bytes.data() + Done, Length - Done, static_cast<off_t>(Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            Refuse(Got < 0 ? std::strerror(errno) : "it became shorter while read");
        Done += static_cast<uint64_t>(Got);
    }
    Held = std::move(Bytes);
}

bool TKeptFile::WriteBack(const std::vector<uint8_t>& Bytes)
{
    if (!Output || (Held && *Held == Bytes))
        return false;
    Output->Write(Bytes.data(), Bytes.size());
    Output->Commit();
    Written = true;
    return true;
}
