/*
 * Derives a per-user folder from the environment, makes it level by level and picks an unused name
 * in it. NewRecoveryPath only chooses the name and creates nothing, so the folder must be made
 * before the caller writes there.
 */
#include "RecoveryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

std::string RecoveryFolder()
{
    const char* Data = std::getenv("XDG_DATA_HOME");
    if (Data && *Data == '/')
        return std::string(Data) + "/korvane/recovery";
    const char* Home = std::getenv("HOME");
    return std::string(Home && *Home ? Home : "/tmp") + "/.local/share/korvane/recovery";
}

void MakeRecoveryFolder()
{
    const std::string Folder = RecoveryFolder();
    // For /home/u/.local the parts are /home, /home/u and then the whole path, when find gives
    // npos and ends the loop.
    for (size_t Slash = 1; Slash != std::string::npos;) {
        Slash = Folder.find('/', Slash + 1);
        const std::string Part = Folder.substr(0, Slash);
        if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot make the folder " + Part + " for recovery files: " + std::strerror(errno));
    }
}

std::string NewRecoveryPath(const std::string& Stem)
{
    char Stamp[32];
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    std::strftime(Stamp, sizeof Stamp, "%Y%m%d-%H%M%S", &Local);
    const std::string Base = RecoveryFolder() + "/" + Stem + "-" + Stamp;
    // A second name within the same second gets "-1", the next "-2".
    for (unsigned Count = 0;; ++Count) {
        const std::string Path = Base + (Count == 0 ? "" : "-" + std::to_string(Count)) + ".recovery";
        if (access(Path.c_str(), F_OK) != 0)
            return Path;
    }
}
