// Finding the game data at start-up: the search folder whose "zzzz.qrb"
// carries the data-identity digest of this build.
#include "common/data_internal.h"
#include "common/data_names.h"
#include "common/ripemd160.h"
#include "platform/vosk_base.h"

#include <cstring>
#include <string>

const char* DataIdentityDigest;

namespace {

// 1 when the first MiB of the file at path has the wanted digest.
int ArchiveHasIdentity(const std::string& path)
{
    FILE* file = DataOpenRegular(path.c_str(), "rb");
    if (!file)
        return 0;
    Ripemd160Context context;
    Ripemd160Init(&context);
    unsigned char block[256];
    size_t total = 0;
    while (total < (size_t)DataIdentityBytes) {
        size_t got = fread(block, 1, sizeof block, file);
        if (got == 0)
            break;
        Ripemd160Update(&context, block, got);
        total += got;
    }
    fclose(file);
    Ripemd160Final(&context);
    return DataIdentityDigest && DigestMatchHex(DataIdentityDigest, context.digest);
}

} // namespace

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
        if (path.size() <= (size_t)DataPathMax && ArchiveHasIdentity(path))
            return 1;
    }
    return 0;
}
