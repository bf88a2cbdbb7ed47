// The game with the data-identity digest given by the test that runs it.
#include "app/game_main.h"
#include "common/data_names.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    DataIdentityDigest = getenv("TRELMO_TEST_DATA_DIGEST");
    return GameMain(argc, argv);
}
