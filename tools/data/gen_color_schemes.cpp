// Writes Data/ColorSchemes/default.xml, the built-in colour schemes, from the program's own
// default colours: it starts the host (with the editor and parser libraries of the build's
// program folder) on empty settings and in throw-away folders, and writes
//   "Quillmere"       every colour variable's default, as a scheme file would hold it;
//   "Quillmere_Dark"  the same colours on a dark ground: each colour keeps its hue and
//                     saturation, backgrounds go dark and text goes light.
// Usage: qm_gen_color_schemes <output file>    (run from the build, e.g.
//        build/bin/qm_gen_color_schemes Data/ColorSchemes/default.xml)

#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/helpers/Hsl.h"
#include "Lib/xml/XmlEscape.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/ColorSchemes/ColorScheme.h"
#include "Quillmere/ColorSchemes/ColorSettings.h"
#include "Quillmere/Preferences/ASManager.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// The host without windows: only the components register their preferences.
class CSchemeHost : public CQuillmereApp
{
public:
    CSchemeHost() : CQuillmereApp(0, nullptr) {}

protected:
    bool CreateMainFrame() override { return true; }
    bool LoadMainFrame() override { return true; }
};

// Lightness turned over: white grounds become near black, black text near white, and the
// colours in between keep their hue.
Win::COLORREF Darken(Win::COLORREF cr, bool bBackground)
{
    QM::Helpers::SHsl hsl = QM::Helpers::ToHsl(cr);
    hsl.l = bBackground ? 0.12 + (1 - hsl.l) * 0.3 : 0.35 + (1 - hsl.l) * 0.55;
    return QM::Helpers::FromHsl(hsl);
}

std::wstring SchemeElement(const std::wstring& sName, const std::string& sText)
{
    // The scheme text has one entry per line; the element keeps line feeds only.
    std::wstring sLines = Win::FromUtf8(sText);
    sLines.erase(std::remove(sLines.begin(), sLines.end(), L'\r'), sLines.end());
    return L"  <scheme name=\"" + QM::XML::EscapeXml(sName) + L"\">\n" + QM::XML::EscapeXml(sLines) +
           L"  </scheme>\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path temp = std::filesystem::temp_directory_path() / "qm_gen_color_schemes";
    std::filesystem::remove_all(temp);
    std::filesystem::create_directories(temp);
    setenv("QM_USER_DATA", temp.c_str(), 1);
    setenv("QM_REGISTRY_FILE", (temp / "registry.db").c_str(), 1);
    setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
    const std::wstring sOutput = Win::FromUtf8(std::filesystem::absolute(argv[1]).string());

    int nResult = 1;
    {
        Win::CApp app(argc, argv);
        CSchemeHost host;
        if (host.InitInstance())
        {
            auto* pManager = static_cast<QM::SDK::CASManager*>(host.GetASManager());
            const std::vector<QM::SDK::IPreferenceVariable*> aVariables =
                pManager->GetColors()->GetVariables();
            const std::string sDefault = QM::SDK::CColorScheme::Compose(aVariables, pManager);
            for (QM::SDK::IPreferenceVariable* pVariable : aVariables)
            {
                QM::SDK::SPrefColor color = pVariable->GetColor(false, true);
                color.m_crFore = Darken(color.m_crFore, false);
                color.m_crBack = Darken(color.m_crBack, true);
                pVariable->SetColor(color, false, true);
            }
            const std::string sDark = QM::SDK::CColorScheme::Compose(aVariables, pManager);
            const std::wstring sXml = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      L"<!-- The built-in colour schemes. Made by "
                                      L"tools/data/gen_color_schemes.cpp from the program's "
                                      L"own default colours; do not edit by hand. -->\n<root>\n" +
                                      SchemeElement(QM::SDK::kDefaultSchemeName, sDefault) +
                                      SchemeElement(L"Quillmere_Dark", sDark) + L"</root>\n";
            Win::WriteFileAtomic(sOutput, Win::ToUtf8(sXml));
            std::printf("%zu colour variables written to %s\n", aVariables.size(), argv[1]);
            nResult = 0;
        }
        host.ExitInstance();
    }
    std::filesystem::remove_all(temp);
    return nResult;
}
