// The update key of the test build of the application: the whole-application test makes a key
// pair at run time and hands its public half over in the environment.

#include <cstdlib>

#include "app/update_key.h"

const char* update_public_key()
{
    const char* key = std::getenv("TERRACE_TEST_UPDATE_PUBLIC_KEY");
    return key ? key : "";
}
