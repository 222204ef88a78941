#pragma once

#include <string>

// The most a sigrok session may claim, far beyond any analyser: libsigrok
// makes every channel a session's metadata names before it can be stopped,
// so claims past these are refused first.
inline constexpr unsigned MostSessionChannels = 256;
inline constexpr size_t MostMetadataBytes = 1u << 20;
inline constexpr size_t MostChannelNameBytes = 256;

// What is wrong with the session file at Path, said in words before
// libsigrok, which says little more than "generic error": empty, no zip
// archive, cut short, no metadata, or a claim no analyser holds ("it claims
// 1000000 logic channels; ..."). "" when none of these.
std::string SessionFault(const std::string& Path);
