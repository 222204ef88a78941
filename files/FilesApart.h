#pragma once

#include <string>
#include <vector>

// The files a run reads and writes, each said before it is opened: an output
// that is the same file as an input or another output (the same name, a
// link to it, a hard link) is refused before anything is written, naming
// both. Standard input and output, and the null device, are not files here.
class TFilesApart {
public:
    // What: how the command line names it ("FILE", "--trace"). Raise
    // TFileError on a clash.
    void Input(const std::string& Path, const std::string& What);
    void Output(const std::string& Path, const std::string& What);

private:
    void Add(const std::string& Path, const std::string& What, bool Written);

    struct TNamed {
        std::string Path;
        std::string What;
        bool Written;
    };
    std::vector<TNamed> Named;
};
