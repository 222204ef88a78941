#include "HeldBackStderr.h"

#include <cstdio>
#include <mutex>
#include <sstream>

#ifdef _WIN32
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#else
#include <unistd.h>
#endif

namespace {

std::mutex Guard;
int Holders = 0;
int Saved = -1;
std::FILE* Held = nullptr;
std::string HeldDropped;

// The held text back on standard error, less the dropped lines.
void PassOn()
{
    std::rewind(Held);
    std::ostringstream Kept;
    char Line[4096];
    bool LineStart = true;
    bool Dropping = false;
    while (std::fgets(Line, sizeof Line, Held)) {
        const std::string Piece(Line);
        if (LineStart)
            Dropping = Piece.rfind(HeldDropped, 0) == 0;
        if (!Dropping)
            Kept << Piece;
        LineStart = !Piece.empty() && Piece.back() == '\n';
    }
    const std::string Text = Kept.str();
    if (!Text.empty())
        std::fwrite(Text.data(), 1, Text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

THeldBackStderr::THeldBackStderr(const std::string& Dropped)
{
    const std::lock_guard Lock(Guard);
    if (Holders++ > 0)
        return;
    std::fflush(stderr);
    Held = std::tmpfile();
    Saved = Held ? dup(2) : -1;
    if (Saved < 0 || dup2(fileno(Held), 2) < 0) {
        if (Saved >= 0)
            close(Saved);
        if (Held)
            std::fclose(Held);
        Saved = -1;
        Held = nullptr;
        return;
    }
    HeldDropped = Dropped;
}

THeldBackStderr::~THeldBackStderr()
{
    const std::lock_guard Lock(Guard);
    if (--Holders > 0 || !Held)
        return;
    std::fflush(stderr);
    dup2(Saved, 2);
    close(Saved);
    PassOn();
    std::fclose(Held);
    Saved = -1;
    Held = nullptr;
}
