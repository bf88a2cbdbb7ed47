// trelmo: the game. This build's data-identity digest comes from the
// generated header, made from the archive the build generated.
#include "app/game_main.h"
#include "common/data_names.h"

#include "data_identity.h"

int main(int argc, char** argv)
{
    DataIdentityDigest = TrelmoDataIdentity;
    return GameMain(argc, argv);
}
