// The sendfile command's start of an outgoing file transfer: the file of
// the per-user "outgoing" folder is opened and offered to the server; the
// network client sends it in parts once the server is ready (net_client.h).
#pragma once

#include <cstdint>

// Bytes an outgoing file may hold: 18 hours of parts (NetChunkBytes every
// NetChunkSeconds), 56 times the shipped demo.
constexpr int64_t SendFileBytesMax = (int64_t)64 << 20;

// line is the whole command line: its first word is the command, the rest
// after white space the file name (letters, digits, '_' and '.', at most
// 1013 characters). A transfer already open is ended first. Offline the
// file is still opened; the offer waits for nothing. A file past
// SendFileBytesMax is not opened.
void SendFileStart(const char* line);
// The network client's step: once the server is ready, the next part of
// the file every 0.25 s, and after the last the closing text; the next
// file waits for the server's "sendready" again.
void SendFileStep();
