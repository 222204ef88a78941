/*
 * Gives each test a fresh folder under /tmp and runs korvane-cli in a child process against it.
 * Run gets its line from Command, which passes each argument through Filled, so tests can write
 * {dir}/x before the folder's name is known. State turns the folder into comparable strings, taken
 * before and after a run to show what it changed.
 */
#include "CliScratch.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

void TCliScratch::SetUp()
{
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array.
    char Template[] = "/tmp/korvane-cli-test-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Folder = Template;
}

void TCliScratch::TearDown()
{
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
}

std::string TCliScratch::Filled(std::string Text) const
{
    // Each search starts again at the front of the text, so a value must not contain its own mark
    // or the loop would not end.
    for (const auto& [Mark, Value] : {std::pair<std::string, std::string>{"{dir}", Folder},
             std::pair<std::string, std::string>{"{fixtures}", KORVANE_FIXTURES}})
        for (size_t Found; (Found = Text.find(Mark)) != std::string::npos;)
            Text.replace(Found, Mark.size(), Value);
    return Text;
}

std::vector<std::string> TCliScratch::Command(const std::vector<std::string>& Arguments) const
{
    std::vector<std::string> Line = {KORVANE_CLI};
    for (const std::string& Argument : Arguments)
        Line.push_back(Filled(Argument));
    return Line;
}

TChildProcess::TResult TCliScratch::Run(
    const std::vector<std::string>& Arguments, std::chrono::milliseconds Limit) const
{
    return RunChild(Command(Arguments), Limit);
}

std::map<std::string, std::string> TCliScratch::State() const
{
    std::map<std::string, std::string> Entries;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder)) {
        struct stat Found { };
        // lstat describes a symbolic link itself, not its target.
        lstat(Entry.path().c_str(), &Found);
        std::ostringstream Text;
        Text << std::oct << Found.st_mode << std::dec << " " << Found.st_uid << ":" << Found.st_gid << " "
             << Found.st_size << " ";
        // Opening a FIFO to read would wait for a writer, so only regular files give their bytes.
        if (S_ISREG(Found.st_mode))
            Text << FileText(Entry.path());
        Entries[Entry.path().string()] = Text.str();
    }
    return Entries;
}

void TCliScratch::WriteFile(const std::string& Name, const std::string& Bytes) const
{
    std::ofstream(At(Name), std::ios::binary) << Bytes;
}

std::string RandomBytes(size_t Count, unsigned Seed)
{
    std::mt19937 Generator(Seed);
    std::string Bytes(Count, '\0');
    for (char& Byte : Bytes)
        Byte = static_cast<char>(Generator());
    return Bytes;
}

std::vector<std::string> TextLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::istringstream Stream(Text);
    // A final line end adds no empty line: "a\nb\n" gives two lines, an empty text none.
    for (std::string Line; std::getline(Stream, Line);)
        Lines.push_back(Line);
    return Lines;
}
