#pragma once
// The stand-in DDE module QZDE (libqzde.so). Its entry EXECCOMMANDEDDE records one
// line per call, in order: the command text, followed (for a start) by its four texts,
// each after a tab ("(null)" for a null text). "INITIALISE" opens a conversation (the
// state word becomes 1), "TERMINE" closes it (0); any other command is accepted while
// a conversation is open and refused with kQzdeNoConversation otherwise.
//
// The lines also go to the file named by the environment variable QZDE_LOG when it is
// set, so that programs in other languages can be checked after they ran. Tests in C++
// open the same module file and use the controls below.
#include <cstddef>
#include <cstdint>

extern "C" {
using PFN_QzdeTest_Reset = void (*)();
// Copies the log (lines joined by '\n') into the buffer (NUL-terminated when there is
// room); answers the log's length.
using PFN_QzdeTest_Log = size_t (*)(char* buffer, size_t capacity);
// The answer of the following starts (0 = success; a failed start leaves the state 0).
using PFN_QzdeTest_SetStartAnswer = void (*)(int32_t answer);
}

inline constexpr int32_t kQzdeNoConversation = 3;
