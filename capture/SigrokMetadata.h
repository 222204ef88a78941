#pragma once

#include <string>

// The most a sigrok session may claim, far beyond any analyser: libsigrok
// makes every channel a session's metadata names before it can be stopped,
// so claims past these are refused first.
inline constexpr unsigned MostSessionChannels = 256;
inline constexpr size_t MostMetadataBytes = 1u << 20;
inline constexpr size_t MostChannelNameBytes = 256;

// Why the session file at Path claims what no analyser holds ("it claims
// 1000000 logic channels; ..."), or "" when it claims nothing absurd. A file
// that is no session at all is left for libsigrok to say so.
std::string AbsurdSessionClaim(const std::string& Path);
