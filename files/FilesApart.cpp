#include "FilesApart.h"

#include "FileError.h"
#include "FileIdentity.h"
#include "OutputFile.h"

void TFilesApart::Input(const std::string& Path, const std::string& What)
{
    Add(Path, What, false);
}

void TFilesApart::Output(const std::string& Path, const std::string& What)
{
    Add(Path, What, true);
}

void TFilesApart::Add(const std::string& Path, const std::string& What, bool Written)
{
    if (Path.empty() || Path == StandardStream || IsStandardOutput(Path))
        return;
    // Named again each time: an earlier output may have been made since.
    const TFileIdentity File = IdentityOf(Path);
    for (const TNamed& Earlier : Named)
        if ((Written || Earlier.Written) && SameFile(File, IdentityOf(Earlier.Path)))
            throw TFileError(What + " " + Path + " is " + Earlier.What + " " + Earlier.Path
                + " (the same file): an output may not write over an input or another output");
    Named.push_back({Path, What, Written});
}
