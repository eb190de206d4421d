#include "Lib/xml/LibxmlApi.h"

#include "Interface/Base/Exception.h"
#include "Win/Library.h"
#include "Win/CodePage.h"

namespace QM::XML::Detail
{

namespace
{

constexpr const char* kLibxml = "libxml2.so.2";

SLibxml Load()
{
    Win::CLibrary library;
    if (!library.OpenSystem(kLibxml))
        throw CXmlError(Win::FromUtf8(library.GetError()), __LINE__, __FILE__);
    SLibxml api;
    auto Find = [&](const char* pszName)
    {
        void* p = library.GetSymbol(pszName);
        if (!p)
            throw CXmlError(Win::FromUtf8(library.GetError()), __LINE__, __FILE__);
        return p;
    };
#define QM_LIBXML_FIND(name) api.name = reinterpret_cast<decltype(api.name)>(Find(#name));
    QM_LIBXML_FUNCTIONS(QM_LIBXML_FIND)
#undef QM_LIBXML_FIND
    api.pFree = static_cast<xmlFreeFunc*>(Find("xmlFree"));
    // Documents may be read on any thread: libxml2's global tables are made once, here.
    api.xmlInitParser();
    library.Detach();
    return api;
}

} // namespace

const SLibxml& Libxml()
{
    static const SLibxml s_api = Load();
    return s_api;
}

} // namespace QM::XML::Detail
