// Non-blocking IPv4 datagram sockets over the BSD socket calls, with the
// error text of the last failure.
#include "common/udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Wraps socket calls so that callers see plain return values, with UdpError pointing at a constant
// string or null after each open, send or receive. UdpResolve turns text into a UdpAddress whose
// bytes are a raw sockaddr_in; UdpSend hands those bytes back to the system, and UdpReceive fills
// the same form with the sender, so a reply can go straight to it. A descriptor from UdpOpen
// belongs to the caller until UdpClose.
const char* UdpError;

namespace {

int UdpStarted;

struct UdpErrorName {
    int code;
    const char* text;
};

// Several errno values share one name: EBADF and ENOTSOCK both read as WSAENOTSOCK.
constexpr UdpErrorName UdpErrorNames[] = {
    {EFAULT, "WSAEFAULT"},         {EINVAL, "WSAEINVAL"},          {EINPROGRESS, "WSAEINPROGRESS"},
    {EALREADY, "WSAEINPROGRESS"},  {ENOTSOCK, "WSAENOTSOCK"},      {EBADF, "WSAENOTSOCK"},
    {EMSGSIZE, "WSAEMSGSIZE"},     {EOPNOTSUPP, "WSAEOPNOTSUPP"},  {ENETDOWN, "WSAENETDOWN"},
    {ENETRESET, "WSAENETRESET"},   {ECONNRESET, "WSAECONNRESET"},  {ECONNREFUSED, "WSAECONNRESET"},
    {EISCONN, "WSAEISCONN"},       {ESHUTDOWN, "WSAESHUTDOWN"},    {EPIPE, "WSAESHUTDOWN"},
    {ETIMEDOUT, "WSAETIMEDOUT"},
};

const char* UdpErrorText(int code)
{
    // Null here is what lets a caller tell "try again later" from a real failure, as both return
    // -1.
    if (code == EINTR || code == EAGAIN || code == EWOULDBLOCK)
        return nullptr;
    for (const UdpErrorName& name : UdpErrorNames)
        if (name.code == code)
            return name.text;
    return "Programmer too lazy error";
}

// Reads the text as "%d" would: blanks, a sign, at least one digit.
int UdpParsePort(const char* text, int* port)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    // strtol gives 0 for text without digits, so this check is what tells "host:" from "host:0".
    const char* digits = p + (*p == '+' || *p == '-');
    if (*digits < '0' || *digits > '9')
        return 0;
    *port = (int)strtol(p, nullptr, 10);
    return 1;
}

} // namespace

int UdpResolve(UdpAddress* address, const char* text, int defaultPort)
{
    UdpStarted = 1;
    UdpError = nullptr;
    memset(address, 0, sizeof *address);
    address->length = 16;

    size_t length = strlen(text);
    char* host = (char*)malloc(length + 1);
    if (!host)
        return 0;
    memcpy(host, text, length + 1);
    int port = defaultPort;
    // The last colon splits the text: "host:1234" gives "host" and 1234, while "host:abc" is
    // looked up whole.
    char* colon = strrchr(host, ':');
    if (colon && UdpParsePort(colon + 1, &port))
        *colon = 0;
    else
        port = defaultPort;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int failed = getaddrinfo(host, nullptr, &hints, &found);
    free(host);
    if (failed || !found)
        return 0;

    sockaddr_in in{};
    memcpy(&in, found->ai_addr, sizeof in);
    freeaddrinfo(found);
    in.sin_family = AF_INET;
    in.sin_port = htons((uint16_t)(port & 0xffff));
    memcpy(address->address, &in, sizeof in);
    return 1;
}

int UdpOpen()
{
    UdpStarted = 1;
    UdpError = nullptr;
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        UdpError = UdpErrorText(errno);
        return -1;
    }
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
        UdpError = UdpErrorText(errno);
        // The error text is taken before close, which may overwrite errno.
        close(s);
        return -1;
    }
    return s;
}

int UdpSend(int socket, const void* bytes, int length, const UdpAddress* address)
{
    UdpError = nullptr;
    // A length outside 1 to 32 falls back to 16, the size of an IPv4 socket address.
    socklen_t addressLength = address->length > 0 && address->length <= 32 ? (socklen_t)address->length : 16;
    ssize_t sent = sendto(socket, bytes, (size_t)(length < 0 ? 0 : length), MSG_NOSIGNAL,
                          (const sockaddr*)address->address, addressLength);
    if (sent < 0) {
        UdpError = UdpErrorText(errno);
        return -1;
    }
    return (int)sent;
}

int UdpReceive(int socket, void* buffer, int size, UdpAddress* address)
{
    UdpError = nullptr;
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    // With MSG_TRUNC the call returns the datagram's real length, so 1500 bytes arriving for a
    // 1024-byte buffer give 1500 and are caught by the size test below. The datagram is used up
    // either way.
    ssize_t got = recvfrom(socket, buffer, (size_t)(size < 0 ? 0 : size), MSG_TRUNC, (sockaddr*)&from, &fromLength);
    if (got < 0) {
        UdpError = UdpErrorText(errno);
        return -1;
    }
    if (got > size) {
        UdpError = "WSAEMSGSIZE";
        return -1;
    }
    if (fromLength > sizeof address->address)
        fromLength = sizeof address->address;
    // Clears what a longer earlier address may have left behind the new one.
    memset(address->address, 0, sizeof address->address);
    memcpy(address->address, &from, fromLength);
    address->length = (int32_t)fromLength;
    return (int)got;
}

int UdpClose(int socket) { return close(socket); }

void UdpShutdown() { UdpStarted = 0; }
