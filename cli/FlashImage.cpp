/*
 * Opens, locks and loads a flash image when the object is made, and keeps the descriptor, and with
 * it the lock, until the object goes. Open fills Held from a file that was there before; WriteBack
 * compares the new cells with Held and replaces the file through Output. Created and Written tell
 * Release whether a file made by this run was left unused and must be removed.
 */
#include "FlashImage.h"

#include "CliRun.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TFlashImageFile::TFlashImageFile(const std::string& Path, uint64_t ChipSize, bool MayChange)
    : Path(Path)
{
    try {
        Open(ChipSize, MayChange);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the descriptor and a newly
        // made file are cleaned up here.
        Release();
        throw;
    }
}

void TFlashImageFile::Open(uint64_t ChipSize, bool MayChange)
{
    if (MayChange) {
        OpenForChange();
    } else {
        // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the check
        // for a regular file then refuses it.
        Descriptor = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (Descriptor < 0 && errno == ENOENT)
            return; // the bench's flash starts erased, and no file is made
        if (Descriptor < 0)
            Refuse(std::strerror(errno));
    }
    struct stat Found { };
    if (fstat(Descriptor, &Found) != 0)
        Refuse(std::strerror(errno));
    if (!S_ISREG(Found.st_mode))
        Refuse("a flash image must be a regular file");
    if (flock(Descriptor, (MayChange ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        Refuse(errno == EWOULDBLOCK ? "another run of korvane-cli is using it" : std::strerror(errno));
    // Loading waits for the lock, so another run cannot change the bytes meanwhile. A file just
    // created is empty and would fail the size check; Held stays unset for it.
    if (!Created)
        Load(ChipSize);
    if (MayChange)
        Output.emplace(Path);
}

TFlashImageFile::~TFlashImageFile()
{
    Release();
}

void TFlashImageFile::Release()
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

void TFlashImageFile::Refuse(const std::string& Why) const
{
    throw TUsageError("cannot use the flash image " + Path + ": " + Why);
}

// The file is made at once when missing, so that a second run finds it and
// its lock; a failed run removes it again.
void TFlashImageFile::OpenForChange()
{
    // Another run may create the file between the two opens. The exclusive one then fails with
    // EEXIST, and the next round opens that run's file without claiming it as Created.
    for (;;) {
        Descriptor = open(Path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (Descriptor >= 0 || errno != ENOENT)
            break;
        Descriptor = open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Descriptor >= 0) {
            Created = true;
            break;
        }
        if (errno != EEXIST)
            break;
    }
    if (Descriptor < 0)
        Refuse(std::strerror(errno));
}

void TFlashImageFile::Load(uint64_t ChipSize)
{
    struct stat Found { };
    fstat(Descriptor, &Found);
    if (static_cast<uint64_t>(Found.st_size) != ChipSize)
        Refuse("it holds " + std::to_string(Found.st_size) + " bytes, not the chip's " + std::to_string(ChipSize));
    std::vector<uint8_t> Bytes(ChipSize);
    for (uint64_t Done = 0; Done < ChipSize;) {
        const ssize_t Got = pread(Descriptor, Bytes.data() + Done, ChipSize - Done, static_cast<off_t>(Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            Refuse(Got < 0 ? std::strerror(errno) : "it became shorter while read");
        Done += static_cast<uint64_t>(Got);
    }
    Held = std::move(Bytes);
}

bool TFlashImageFile::WriteBack(const std::vector<uint8_t>& Cells)
{
    if (!Output || (Held && *Held == Cells))
        return false;
    Output->Write(Cells.data(), Cells.size());
    Output->Commit();
    // Set after Commit, so that when writing a new file fails, Release still removes it.
    Written = true;
    return true;
}
