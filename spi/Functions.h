#pragma once

#include <istream>
#include <ostream>
#include <string>

// Stream string: a signed 32-bit little-endian length, then that many bytes.
void WriteStreamString(const std::string& Text, std::ostream* Stream);
// Text is emptied, then filled. False when the stream ends early or the
// length is negative or more than the stream holds.
bool ReadStreamString(std::istream* Stream, std::string& Text);

void WriteStreamInteger(int32_t Value, std::ostream& Stream);
bool ReadStreamInteger(std::istream& Stream, int32_t& Value);
