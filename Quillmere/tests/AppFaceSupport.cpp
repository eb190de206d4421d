#include "Quillmere/tests/AppFaceSupport.h"

#include "Quillmere/App/QuillmereApp.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IMainFrame.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>

namespace QM::Testing::AppFace
{

namespace
{

std::vector<std::string> g_aTrace;

} // namespace

void ClearTrace()
{
    g_aTrace.clear();
}

void Note(std::string s)
{
    g_aTrace.push_back(std::move(s));
}

const std::vector<std::string>& TraceLines()
{
    return g_aTrace;
}

std::ptrdiff_t Pos(const std::string& s)
{
    const auto it = std::find(g_aTrace.begin(), g_aTrace.end(), s);
    EXPECT_NE(it, g_aTrace.end()) << s;
    return it - g_aTrace.begin();
}

SDataFolder::SDataFolder()
{
    setenv("QM_USER_DATA", data.Path().c_str(), 1);
    setenv("QM_REGISTRY_FILE", (data.Path() + "/registry.db").c_str(), 1);
}

SArgs::SArgs(std::vector<std::string> aArgs) : aStrings(std::move(aArgs))
{
    for (std::string& s : aStrings)
        aPointers.push_back(s.data());
    aPointers.push_back(nullptr);
}

} // namespace QM::Testing::AppFace

using QM::Testing::AppFace::Note;

// The component library reports here; what the application looks like at that moment is noted.
extern "C" void QmTestTrace(const char* szWhat)
{
    const std::string sWhat = szWhat;
    Note(sWhat);
    CQuillmereApp* pApp = CQuillmereApp::GetTheApp();
    if (!pApp)
        return;
    if (sWhat == "construct IEditor")
    {
        // The first library's component is made: only the translation component is stored.
        Note("components before the first library: " + std::to_string(pApp->GetComponentCount()));
        try
        {
            pApp->GetComponent(L"CPolyglot");
            Note("CPolyglot stored");
        }
        catch (const QM::Base::CException&)
        {
        }
    }
    if (sWhat == "init IEditor")
    {
        try
        {
            pApp->GetMainFrame();
            Note("main frame object seen by a component");
        }
        catch (const QM::Base::CException&)
        {
        }
    }
}

// The plug-in reports here.
extern "C" void QmPluginTrace(const char* szWhat)
{
    std::string sWhat = szWhat;
    // "SetApplication Zeta Plugin 0x..." without the address.
    const std::size_t nAt = sWhat.find(" 0x");
    Note(nAt == std::string::npos ? sWhat : sWhat.substr(0, nAt));
}

extern "C" int QmPluginFailAt(const char*, const char*)
{
    return 0;
}
