// The secret service's client is loaded at the first operation, not with the layer, and then
// really talks to the bus: with no bus it fails as the service does, not as a missing client.
#include "Win/SecretService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

namespace
{

bool IsLoaded(const std::string& sLibrary)
{
    std::ifstream maps("/proc/self/maps");
    std::string sLine;
    while (std::getline(maps, sLine))
        if (sLine.find(sLibrary) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(SecretService, TheClientLoadsAtTheFirstOperationAndReachesForTheBus)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qm-no-bus", 1);
    Win::CSecretService service("org.quillmere.Test", {"name"}, 1000);
    EXPECT_FALSE(IsLoaded("libsecret-1.so"));
    EXPECT_FALSE(IsLoaded("libqmpl_secret.so"));
    try
    {
        service.Lookup({{"name", "x"}});
        ADD_FAILURE() << "a lookup without a bus";
    }
    catch (const Win::CSecretServiceError& e)
    {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("secret service: cannot connect")) << e.what();
    }
    EXPECT_TRUE(IsLoaded("libqmpl_secret.so"));
    EXPECT_TRUE(IsLoaded("libsecret-1.so"));
    // The same object goes on failing the same way.
    EXPECT_THROW(service.Store({{"name", "x"}}, "label", "secret"), Win::CSecretServiceError);
}
