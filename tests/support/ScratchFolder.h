#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

// A folder of the test's own in the system's temporary one (Prefix and the
// process id), removed with everything in it at the end.
class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& Prefix)
        : Folder(std::filesystem::temp_directory_path() / (Prefix + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(Folder);
    }
    ~TScratchFolder() { std::filesystem::remove_all(Folder); }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    std::string At(const std::string& Name) const { return (Folder / Name).string(); }

    std::filesystem::path Folder;
};
