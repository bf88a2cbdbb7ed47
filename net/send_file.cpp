// The sendfile command: a file of the "outgoing" folder offered to the
// server, then sent in chunks.
#include "net/send_file.h"

#include "bike/net_connection.h"
#include "common/console.h"
#include "common/data_file.h"
#include "common/data_file_bounded.h"
#include "common/program_values.h"
#include "net/net_client.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t SendFileNameMax = 1013;
constexpr const char* OutgoingFolder = "@outgoing/";
constexpr char OfferCommand[] = "sendfile";
constexpr char ChunkCommand[] = "sendpart -";
constexpr size_t ChunkCommandLength = sizeof ChunkCommand - 1;

int NameCharacterAllowed(char c) { return isalnum((unsigned char)c) || c == '_' || c == '.'; }

const char* SkipSpace(const char* at)
{
    while (isspace((unsigned char)*at))
        ++at;
    return at;
}

} // namespace

void SendFileStart(const char* line)
{
    const char* name = SkipSpace(line);
    while (*name && !isspace((unsigned char)*name))
        ++name;
    name = SkipSpace(name);
    size_t length = strlen(name);
    for (size_t i = 0; i < length; ++i)
        if (!NameCharacterAllowed(name[i])) {
            ConsolePrint("Filename may only contain alphanumeric characters, '_' or '.'");
            return;
        }
    if (length > SendFileNameMax) {
        ConsolePrint("Filename too long");
        return;
    }
    NetFileTransfer& t = NetConnection.transfer;
    if (t.file) {
        // The server is told of the next file anew and says "sendready"
        // again: nothing of this one is sent as part of it.
        NetFileTransferEnd();
        ConsolePrint("Stopping previous transfer");
    }
    t.file = DataFileOpenBounded((OutgoingFolder + std::string(name)).c_str(), SendFileBytesMax);
    if (!t.file) {
        t.closingText[0] = 0;
        ConsolePrint("Can't open file");
        return;
    }
    // The closing text travels as one reliable payload and is cut there.
    snprintf(t.closingText, sizeof t.closingText, "namefile %s", name);
    // Offline this only says "Not connected to server"; the file stays open.
    NetQueueReliable(NetMsgCommand, OfferCommand, sizeof OfferCommand - 1);
    ConsolePrint("Sending file");
}

void SendFileStep()
{
    NetFileTransfer& t = NetConnection.transfer;
    if (!t.ready || GameClock < t.nextChunkTime || !t.file)
        return;
    t.nextChunkTime = GameClock + NetChunkSeconds;
    uint8_t chunk[ChunkCommandLength + NetChunkBytes];
    memcpy(chunk, ChunkCommand, ChunkCommandLength);
    int got = DataFileRead(t.file, chunk + ChunkCommandLength, NetChunkBytes);
    if (got > 0) {
        NetQueueReliable(NetMsgCommand, chunk, ChunkCommandLength + (size_t)got);
        return;
    }
    DataFileClose(t.file);
    t.file = nullptr;
    // The next file waits for the server's "sendready" again.
    t.ready = 0;
    NetQueueReliable(NetMsgCommand, t.closingText, strnlen(t.closingText, sizeof t.closingText));
}
