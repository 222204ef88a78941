#include "PathKinds.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

void Made(bool Done, const std::string& What)
{
    if (!Done)
        throw std::runtime_error("cannot make " + What);
}

} // namespace

const std::vector<TPathKind>& PathKinds()
{
    static const std::vector<TPathKind> Kinds = {
        {"DanglingLink", "it is a symbolic link to a file that does not exist",
            "it is a symbolic link to a file that does not exist", false},
        {"LinkToAFile", nullptr, nullptr, false},
        {"LinkLoop", "its symbolic links lead round in a loop", "its symbolic links lead round in a loop", false},
        {"Folder", "it is a folder", "it is a folder", false},
        {"Fifo", "must be a regular file", "must be a regular file", false},
        {"NullDevice", "must be a regular file", "must be a regular file", false},
        {"MissingFolder", "No such file or directory", nullptr, false},
        {"ReadOnlyFolder", "Permission denied", nullptr, true},
    };
    return Kinds;
}

std::string LinkedFile(const std::string& Folder)
{
    return Folder + "/linked.bin";
}

std::string MakePath(const TPathKind& Kind, const std::string& Folder, const std::string& Contents)
{
    const std::string Name = Kind.Name;
    const std::string Path = Folder + "/kept.bin";
    if (Name == "DanglingLink")
        Made(symlink("gone/kept.bin", Path.c_str()) == 0, Path);
    else if (Name == "LinkToAFile") {
        std::ofstream(LinkedFile(Folder), std::ios::binary) << Contents;
        Made(symlink("linked.bin", Path.c_str()) == 0, Path);
    } else if (Name == "LinkLoop") {
        Made(symlink("kept-too.bin", Path.c_str()) == 0 && symlink("kept.bin", (Folder + "/kept-too.bin").c_str()) == 0,
            Path);
    } else if (Name == "Folder")
        Made(mkdir(Path.c_str(), 0755) == 0, Path);
    else if (Name == "Fifo")
        Made(mkfifo(Path.c_str(), 0644) == 0, Path);
    else if (Name == "NullDevice")
        return "/dev/null";
    else if (Name == "MissingFolder")
        return Folder + "/none/kept.bin";
    else if (Name == "ReadOnlyFolder") {
        // Reached by the user it runs as.
        Made(chmod(Folder.c_str(), 0755) == 0 && mkdir((Folder + "/locked").c_str(), 0555) == 0, Folder);
        return Folder + "/locked/kept.bin";
    }
    return Path;
}

std::vector<std::string> RunAs(const TPathKind& Kind, std::vector<std::string> Command)
{
    if (!Kind.AsAUser || geteuid() != 0)
        return Command;
    const std::string Id = std::to_string(Nobody);
    Command.insert(Command.begin(), {"/usr/bin/setpriv", "--reuid=" + Id, "--regid=" + Id, "--clear-groups", "--"});
    return Command;
}

std::map<std::string, std::string> FolderEntries(const std::string& Folder)
{
    std::map<std::string, std::string> Found;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
        const auto Kind = Entry.symlink_status().type();
        std::string& Said = Found[Entry.path()] = std::to_string(int(Kind)) + " ";
        if (Kind == std::filesystem::file_type::symlink)
            Said += std::filesystem::read_symlink(Entry.path()).string();
        if (Kind == std::filesystem::file_type::regular) {
            std::ifstream In(Entry.path(), std::ios::binary);
            Said.append(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
        }
    }
    return Found;
}
