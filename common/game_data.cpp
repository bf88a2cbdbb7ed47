// Finding the game data at start-up: the search folder whose "zzzz.qrb"
// carries the data-identity digest of this build.
#include "common/data_internal.h"
#include "common/data_names.h"
#include "common/ripemd160.h"
#include "platform/vosk_base.h"

#include <cstring>
#include <string>

const char* DataIdentityDigest;

int DataIdentityOf(const char* path, unsigned char digest[20])
{
    FILE* file = DataOpenRegular(path, "rb");
    if (!file)
        return 0;
    Ripemd160Context context;
    Ripemd160Init(&context);
    unsigned char block[65536];
    size_t total = 0;
    while (total < (size_t)DataIdentityBytes) {
        size_t want = sizeof block;
        if (want > DataIdentityBytes - total)
            want = DataIdentityBytes - total;
        size_t got = fread(block, 1, want, file);
        if (got == 0)
            break;
        Ripemd160Update(&context, block, got);
        total += got;
    }
    int failed = ferror(file);
    fclose(file);
    if (failed)
        return 0;
    Ripemd160Final(&context);
    memcpy(digest, context.digest, 20);
    return 1;
}

int FindGameData()
{
    if (const char* user = DataFolder(0)) {
        DataMakeFolders(user);
        std::string request = std::string("VOSK_LOGFILE=") + user + "lastlog.txt";
        // The request must be the run's first message, and a cut or
        // formatted name would point the log at another file.
        if (request.size() <= (size_t)DataPathMax && !strchr(user, '%'))
            VoskLog(request.c_str(), 0);
    }
    for (int i = 0; i < DataFolderCount(); ++i) {
        std::string path = std::string(DataFolder(i)) + "zzzz.qrb";
        unsigned char digest[20];
        if (path.size() <= (size_t)DataPathMax && DataIdentityOf(path.c_str(), digest) && DataIdentityDigest &&
            DigestMatchHex(DataIdentityDigest, digest))
            return 1;
    }
    return 0;
}
