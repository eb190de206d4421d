// Formatting files through the parser component's code formatter as the program builds it
// (its document manager, its format options over the host's preferences, its passes), every format option on: each file
// named on the command line is read, decoded and formatted as a whole by FormatText.
// Prints the files, the bytes and the wall-clock seconds the formatting took (reading not
// counted); bench/format.sh times the whole process against prettier and js-beautify.
//
//   bench_format [-lang php|js|css|scss|less|html|xml] [-print] [-defaults] FILE...
//
// -print writes each formatted text to the standard output; -defaults leaves the options at
// their defaults.

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SyntaxParser/ISemanticCodeFormater.h"
#include "Quillmere/tests/HeadlessApp.h"
#include "Synx/Components/Cf/CFOptionTable.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

using namespace QM::SyntaxParser;

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int nLanguage = kFormatPhp;
    const wchar_t* szDialect = nullptr;
    bool bPrint = false;
    bool bDefaults = false;
    std::vector<std::string> aFiles;
    for (int i = 1; i < argc; ++i)
    {
        const std::string s = argv[i];
        if (s == "-print")
            bPrint = true;
        else if (s == "-defaults")
            bDefaults = true;
        else if (s == "-lang" && i + 1 < argc)
        {
            const std::string sLang = argv[++i];
            szDialect = sLang == "scss" ? L"SCSS" : sLang == "less" ? L"LESS" : nullptr;
            nLanguage = sLang == "js" ? kFormatJs : sLang == "css" || szDialect ? kFormatCss : sLang == "html" ? kFormatHtml
                        : sLang == "xml" ? kFormatXml : kFormatPhp;
        }
        else
            aFiles.push_back(s);
    }
    // The host's own preferences over a throw-away data folder and program folder.
    char szFolder[] = "/tmp/qm_bench_format.XXXXXX";
    if (!mkdtemp(szFolder))
        return 1;
    HostTest::UseDataFolder(szFolder);
    HostTest::CHeadlessApp app(Win::FromUtf8(szFolder));
    if (!app.InitInstance())
        return 1;
    CParserComponent component;
    auto* pManager = dynamic_cast<CSynxDocumentManager*>(component.GetSynxDocManager());
    if (!pManager)
        return 1;
    pManager->Init(nullptr);
    component.GetCFOptions().Init(&app, component.GetSemanticCodeFormater());
    component.InitSemanticCodeFormater();
    // Every on/off option on: the most work each pass can do.
    for (const SCFOption& option : g_aCFOptions)
        if (!option.m_bNumber && !bDefaults)
            if (QM::SDK::IPreferenceVariable* pVariable = app.GetASManager()->GetVariable(option.m_szKey))
                pVariable->SetInt(1);
    ISemanticCodeFormater& formatter = *component.GetSemanticCodeFormater();
    std::size_t nBytes = 0;
    std::size_t nOut = 0;
    double dSeconds = 0;
    for (const std::string& sFile : aFiles)
    {
        std::ifstream in(sFile, std::ios::binary);
        const std::string sBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        nBytes += sBytes.size();
        std::wstring sText = Win::FromUtf8(sBytes);
        std::erase(sText, L'\r');
        const auto t0 = std::chrono::steady_clock::now();
        const std::wstring sResult = formatter.FormatText(sText, nLanguage, 0, szDialect);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        nOut += sResult.size();
        if (bPrint)
            std::cout << Win::ToUtf8(sResult);
    }
    app.ExitInstance();
    std::filesystem::remove_all(szFolder);
    std::cout << aFiles.size() << " files, " << nBytes << " bytes, formatted in " << dSeconds << " s (" << nOut
              << " characters out)\n";
    return 0;
}
