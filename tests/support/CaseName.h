#pragma once

#include <cctype>
#include <string>

// A parameterised case's name as GoogleTest takes it: letters, digits and
// underscores ("tone-44100-stereo-128k.mp3" gives "tone_44100_stereo_128k").
inline std::string CaseName(std::string Text)
{
    if (const size_t Dot = Text.rfind(".mp3"); Dot != std::string::npos)
        Text.erase(Dot);
    for (char& C : Text)
        if (!std::isalnum(static_cast<unsigned char>(C)))
            C = '_';
    return Text;
}
