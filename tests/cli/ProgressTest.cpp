// The progress line of long flash work: drawn on standard error when it is
// a terminal (here a pseudo-terminal), with percent, bytes, rate and time
// left, and cleared at the end; absent in a pipe unless --progress asks.
#include "CliScratch.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CliProgress : public TCliScratch {
protected:
    // korvane-cli with its standard error on a pseudo-terminal: what the
    // terminal showed.
    std::string OnTerminal(const std::vector<std::string>& Arguments, int& ExitCode)
    {
        const std::vector<std::string> Line = Command(Arguments);
        int Master = -1;
        const pid_t Child = forkpty(&Master, nullptr, nullptr, nullptr);
        if (Child == 0) {
            const int Out = open(At("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(Out, STDOUT_FILENO);
            std::vector<char*> Argv;
            for (const std::string& Argument : Line)
                Argv.push_back(const_cast<char*>(Argument.c_str()));
            Argv.push_back(nullptr);
            execv(Argv[0], Argv.data());
            _exit(127);
        }
        std::string Shown;
        char Buffer[4096];
        for (ssize_t Got; (Got = read(Master, Buffer, sizeof Buffer)) > 0;)
            Shown.append(Buffer, size_t(Got));
        int Status = 0;
        waitpid(Child, &Status, 0);
        close(Master);
        ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        return Shown;
    }
};

TEST_F(CliProgress, IsDrawnOnATerminalAndClearedAtTheEnd)
{
    int Code = -1;
    const std::string Shown = OnTerminal({"flash", "read", "{dir}/copy.bin", "--length", "0x20000"}, Code);
    EXPECT_EQ(Code, 0) << Shown;
    EXPECT_NE(Shown.find("reading "), std::string::npos) << Shown;
    EXPECT_NE(Shown.find(" of 131072 bytes"), std::string::npos) << Shown;
    EXPECT_NE(Shown.find(" %  "), std::string::npos) << Shown;
    const std::string Cleared = "\r\033[K";
    ASSERT_GE(Shown.size(), Cleared.size());
    EXPECT_EQ(Shown.substr(Shown.size() - Cleared.size()), Cleared) << "the line was not cleared at the end";
}

TEST_F(CliProgress, IsAbsentInAPipeUnlessAskedFor)
{
    // An eighth of the chip reads long enough for a line or more.
    const auto Plain = Run({"flash", "read", "{dir}/copy.bin", "--length", "0x10000"});
    EXPECT_EQ(Plain.ExitCode, 0) << Plain.Err;
    EXPECT_EQ(Plain.Err, "");
    const auto Asked = Run({"--progress", "flash", "read", "{dir}/copy.bin", "--length", "0x20000"});
    EXPECT_EQ(Asked.ExitCode, 0) << Asked.Err;
    EXPECT_NE(Asked.Err.find("reading "), std::string::npos) << Asked.Err;
    const auto Json = Run({"--json", "flash", "read", "{dir}/copy.bin", "--length", "0x10000"});
    EXPECT_EQ(Json.Err, "");
    EXPECT_EQ(Json.Out.find("reading"), std::string::npos) << "the JSON was changed";
}

// A plugin's load counts SCI writes, as --progress asks on any output.
TEST_F(CliProgress, CountsAPluginsWrites)
{
    // WRAMADDR, then 30,000 repeated WRAM writes.
    WriteFile("big.bin", std::string("\x00\x07\x00\x01\x80\x00\x00\x06\xF5\x30\x12\x34", 12));
    const auto Asked = Run({"--progress", "decoder", "--chip", "vs1053", "load-plugin", "{dir}/big.bin"});
    EXPECT_EQ(Asked.ExitCode, 0) << Asked.Err;
    EXPECT_NE(Asked.Err.find("loading "), std::string::npos) << Asked.Err;
    EXPECT_NE(Asked.Err.find(" of 30001 writes"), std::string::npos) << Asked.Err;
}

} // namespace
