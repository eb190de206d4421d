// The table itself names the library's functions: no redirection here.
#define QM_PCRE2_API_TABLE
#include "Lib/pcre2/Pcre2Api.h"

#include "Win/Library.h"

#include <stdexcept>

namespace QM::Pcre2
{

namespace
{

constexpr const char* kPcre2 = "libpcre2-32.so.0";

SPcre2 Load()
{
    Win::CLibrary library;
    if (!library.OpenSystem(kPcre2))
        throw std::runtime_error(library.GetError());
    SPcre2 api;
    auto Find = [&](const char* pszName)
    {
        void* p = library.GetSymbol(pszName);
        if (!p)
            throw std::runtime_error(library.GetError());
        return p;
    };
#define QM_PCRE2_FIND(name) api.name = reinterpret_cast<decltype(api.name)>(Find(#name));
    QM_PCRE2_FUNCTIONS(QM_PCRE2_FIND)
#undef QM_PCRE2_FIND
    // Compiled expressions and match data live as long as the process: the library stays.
    library.Detach();
    return api;
}

} // namespace

const SPcre2& Api()
{
    static const SPcre2 s_api = Load();
    return s_api;
}

} // namespace QM::Pcre2
