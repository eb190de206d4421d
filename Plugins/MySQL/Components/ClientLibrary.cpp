#define QM_MYSQL_CLIENT_LOADER
#include "Plugins/MySQL/Components/ClientLibrary.h"

#include "Win/Library.h"

#include <mutex>
#include <string>

namespace DbDesk::Client
{

namespace
{

struct SLoaded
{
    Win::CLibrary library;
    SFunctions functions;
    std::string sError;
    bool bLoaded = false;
};

SLoaded& Loaded()
{
    static SLoaded s_loaded;
    return s_loaded;
}

} // namespace

bool Load(std::string* pError)
{
    static std::once_flag s_once;
    SLoaded& loaded = Loaded();
    std::call_once(s_once,
                   [&loaded]
                   {
                       if (!loaded.library.OpenSystem(QM_LIBMARIADB_FILE))
                       {
                           loaded.sError = "The MariaDB client library " QM_LIBMARIADB_FILE " cannot be loaded: " +
                                           loaded.library.GetError();
                           return;
                       }
#define QM_MYSQL_CLIENT_RESOLVE(name)                                                                               \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(loaded.library.GetSymbol(#name));                 \
    if (!loaded.functions.name)                                                                                     \
    {                                                                                                               \
        loaded.sError = "The MariaDB client library " QM_LIBMARIADB_FILE " lacks " #name;                          \
        return;                                                                                                     \
    }
                       QM_MYSQL_CLIENT_FUNCTIONS(QM_MYSQL_CLIENT_RESOLVE)
#undef QM_MYSQL_CLIENT_RESOLVE
                       // Its threads and handles may live to the end of the process.
                       loaded.library.Detach();
                       loaded.functions.mysql_server_init(0, nullptr, nullptr);
                       loaded.bLoaded = true;
                   });
    if (!loaded.bLoaded && pError)
        *pError = loaded.sError;
    return loaded.bLoaded;
}

const SFunctions& Functions()
{
    // Code of this unit may be in two modules (the plug-in and a test that drives it), each with
    // its own table: each opens the one library for its table when it first calls.
    Load(nullptr);
    return Loaded().functions;
}

} // namespace DbDesk::Client
