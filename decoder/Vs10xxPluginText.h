#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A plugin's words as text: VLSI's .plg C source (one array or several,
// with its preprocessor lines and comments; "const unsigned short
// plugin[N] = { ... };" inside "#ifndef SKIP_PLUGIN_VARNAME"), a bare
// "{ ... }" vector, or a list of numbers without braces (commas or white
// space between). Every number in C's forms.
struct TPluginArray {
    std::string Name; // empty for a bare vector or a list
    std::vector<uint16_t> Words;
};

struct TPluginText {
    bool CSource = false; // false: a list of numbers
    std::vector<TPluginArray> Arrays; // in the file's order
};

// Throws TSourceError naming the line and word.
TPluginText ReadPluginText(std::string_view Text);
