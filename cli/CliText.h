#pragma once

#include <string>

// Text as korvane-cli prints it. Nothing it prints reaches the terminal as a
// control character: those are written \xHH, so a name or path can neither
// break a line nor drive the terminal.

// UTF-8 text (the command line's words, paths, messages) with its control
// characters escaped, C1 ones included.
std::string PrintableText(const std::string& Utf8);
// Latin-1 text from a file (a command set's names and descriptions, as the
// window reads them) as printable UTF-8.
std::string PrintableLatin1(const std::string& Latin1);
// A quoted JSON string of UTF-8 text; bytes that are no UTF-8 are taken as
// Latin-1.
std::string JsonString(const std::string& Utf8);
// A quoted JSON string of Latin-1 text.
std::string JsonLatin1(const std::string& Latin1);
// Latin-1 text as UTF-8, and back (characters Latin-1 lacks become '?').
std::string Latin1ToUtf8(const std::string& Latin1);
std::string Utf8ToLatin1(const std::string& Utf8);
