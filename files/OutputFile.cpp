#include "OutputFile.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WaitSliceMs = 50;
// An aside name stays well inside the 255 bytes a name may have.
constexpr size_t MostNameBytes = 100;
constexpr int MostAsideTries = 100;

std::string RandomHex()
{
    static thread_local std::mt19937_64 Generator{std::random_device{}()};
    char Text[17];
    std::snprintf(Text, sizeof Text, "%016llx", static_cast<unsigned long long>(Generator()));
    return Text;
}

std::string TempFolder()
{
    const char* Folder = std::getenv("TMPDIR");
    return std::string(Folder && *Folder ? Folder : "/tmp") + "/";
}

} // namespace

TOutputFile::TOutputFile(std::string Path, TStopQuery StopQuery)
    : Named(std::move(Path))
    , Stop(std::move(StopQuery))
{
    if (Named.empty())
        throw TFileError("an output needs a file name");
    if (Named == StandardStream) {
        Named = "standard output";
        Target = Named;
        Special = true;
        Descriptor = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (Descriptor < 0)
            Fail("write", errno);
        CanSeek = lseek(Descriptor, 0, SEEK_CUR) != -1;
        return;
    }
    struct stat Link { };
    if (lstat(Named.c_str(), &Link) != 0) {
        if (errno != ENOENT)
            Fail("write", errno);
        Target = Named;
        OpenAside();
        return;
    }
    struct stat Found { };
    if (stat(Named.c_str(), &Found) != 0) {
        if (errno == ENOENT)
            throw TFileError("cannot write " + Named + ": it is a symbolic link to a file that does not exist",
                "it is a symbolic link to a file that does not exist");
        Fail("write", errno);
    }
    if (S_ISDIR(Found.st_mode))
        throw TFileError("cannot write " + Named + ": it is a folder", "it is a folder");
    if (!S_ISREG(Found.st_mode)) {
        Target = Named;
        OpenSpecial();
        return;
    }
    char* Real = realpath(Named.c_str(), nullptr);
    if (!Real)
        Fail("write", errno);
    Target = Real;
    std::free(Real);
    if (faccessat(AT_FDCWD, Target.c_str(), W_OK, AT_EACCESS) != 0)
        Fail("write", errno);
    Replaces = true;
    Replaced = Found;
    OpenAside();
}

bool IsStandardOutput(const std::string& Path)
{
    if (Path == StandardStream)
        return true;
    struct stat Output {
    }, Found{};
    return fstat(STDOUT_FILENO, &Output) == 0 && stat(Path.c_str(), &Found) == 0 && Output.st_dev == Found.st_dev
        && Output.st_ino == Found.st_ino;
}

TOutputFile::~TOutputFile()
{
    if (Descriptor >= 0)
        close(Descriptor);
    if (!Aside.empty())
        unlink(Aside.c_str());
}

void TOutputFile::Fail(const char* Doing, int Error) const
{
    throw TFileError(std::string("cannot ") + Doing + " " + Named + ": " + std::strerror(Error), std::strerror(Error));
}

// A FIFO opens only once a reader has it open; the wait can be stopped.
void TOutputFile::OpenSpecial()
{
    Special = true;
    struct stat Found { };
    const bool Fifo = stat(Target.c_str(), &Found) == 0 && S_ISFIFO(Found.st_mode);
    for (;;) {
        Descriptor = open(Target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (Descriptor >= 0)
            break;
        if (errno == EINTR)
            continue;
        if (!(Fifo && errno == ENXIO))
            Fail("write", errno);
        if (Stop && Stop())
            throw TFileWaitStopped("waiting for a reader of " + Named);
        std::this_thread::sleep_for(std::chrono::milliseconds(WaitSliceMs));
    }
    CanSeek = lseek(Descriptor, 0, SEEK_CUR) != -1;
}

void TOutputFile::OpenAside()
{
    const size_t Slash = Target.rfind('/');
    const std::string Folder = Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1);
    const std::string Base = (Slash == std::string::npos ? Target : Target.substr(Slash + 1)).substr(0, MostNameBytes);
    const mode_t Mode = Replaces ? (Replaced.st_mode & 0777) : 0666;
    // A random name is taken only by chance; a name taken every time (a
    // folder that answers EEXIST to anything) must not keep it trying.
    for (int Tries = 0;; ++Tries) {
        Aside = (InPlace ? TempFolder() : Folder) + "." + Base + "." + RandomHex() + "~";
        Descriptor = open(Aside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (Descriptor >= 0)
            break;
        const int Error = errno;
        Aside.clear();
        if ((Error == EEXIST || Error == EINTR) && Tries < MostAsideTries)
            continue;
        // A folder that takes no new file, around a file that may be written.
        if (Replaces && !InPlace && (Error == EACCES || Error == EPERM || Error == EROFS)) {
            InPlace = true;
            continue;
        }
        Fail("write", Error);
    }
    if (!Replaces)
        return;
    if ((Replaced.st_uid != geteuid() || Replaced.st_gid != getegid())
        && fchown(Descriptor, Replaced.st_uid, Replaced.st_gid) != 0)
        InPlace = true;
    // After the owner: changing it clears the set-user and set-group bits.
    fchmod(Descriptor, Replaced.st_mode & 07777);
}

void TOutputFile::Write(const void* Bytes, size_t Count)
{
    const auto* At = static_cast<const char*>(Bytes);
    while (Count > 0) {
        const ssize_t Done = write(Descriptor, At, Count);
        if (Done > 0) {
            At += Done;
            Count -= static_cast<size_t>(Done);
            continue;
        }
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done < 0 && errno != EAGAIN)
            Fail("write", errno);
        if (Done == 0)
            Fail("write", EIO);
        // A slow reader of a pipe or FIFO.
        if (Stop && Stop())
            throw TFileWaitStopped("waiting to write " + Named);
        pollfd Wait{Descriptor, POLLOUT, 0};
        poll(&Wait, 1, WaitSliceMs);
    }
}

void TOutputFile::WriteAt(uint64_t Offset, const void* Bytes, size_t Count)
{
    if (!CanSeek)
        Fail("rewrite", ESPIPE);
    const auto* At = static_cast<const char*>(Bytes);
    while (Count > 0) {
        const ssize_t Done = pwrite(Descriptor, At, Count, static_cast<off_t>(Offset));
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
            Fail("write", Done < 0 ? errno : EIO);
        At += Done;
        Offset += static_cast<uint64_t>(Done);
        Count -= static_cast<size_t>(Done);
    }
}

void TOutputFile::Commit()
{
    if (Committed)
        return;
    if (!Special) {
        if (fsync(Descriptor) != 0)
            Fail("write", errno);
        if (InPlace)
            CopyInPlace();
        else if (rename(Aside.c_str(), Target.c_str()) != 0)
            Fail("write", errno);
        else
            Aside.clear();
    }
    Committed = true;
}

// The aside file's bytes into the target itself, which keeps its owner.
void TOutputFile::CopyInPlace()
{
    const int Into = open(Target.c_str(), O_WRONLY | O_CLOEXEC);
    if (Into < 0)
        Fail("write", errno);
    std::vector<char> Buffer(1 << 16);
    off_t Offset = 0;
    int Error = 0;
    for (;;) {
        const ssize_t Got = pread(Descriptor, Buffer.data(), Buffer.size(), Offset);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0) {
            Error = Got < 0 ? errno : 0;
            break;
        }
        for (ssize_t Put = 0; Put < Got && Error == 0;) {
            const ssize_t Done = pwrite(Into, Buffer.data() + Put, static_cast<size_t>(Got - Put), Offset + Put);
            if (Done > 0)
                Put += Done;
            else if (!(Done < 0 && errno == EINTR))
                Error = Done < 0 ? errno : EIO;
        }
        if (Error != 0)
            break;
        Offset += Got;
    }
    if (Error == 0 && (ftruncate(Into, Offset) != 0 || fsync(Into) != 0))
        Error = errno;
    close(Into);
    if (Error != 0)
        Fail("write", Error);
}
