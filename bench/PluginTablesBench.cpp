// bench_plugin_tables: the first use of a plug-in's tables as the plug-in makes it, in a
// process that has read no XML before (the XML library opened within it, as at the program's
// first use), timed inside the process. bench/plugin_startup.sh runs it beside xmllint.
//
//   bench_plugin_tables FILE          the Drupal hook table
//   bench_plugin_tables --volt FILE   the Raptorix plug-in's Volt keyword table and its three
//                                     Volt name lists, each read once from the file
//   bench_plugin_tables --vellum PROGRAM_FOLDER
//                                     the Vellum plug-in's three files below PROGRAM_FOLDER's
//                                     Plugins/VellumData/: its function types and its help index
//                                     as the plug-in reads them, its release-3 library read through
//                                     the same event reader
//   bench_plugin_tables --blogstead PROGRAM_FOLDER
//                                     the Blogstead plug-in's three files below PROGRAM_FOLDER's
//                                     Plugins/BlogsteadData/: its argument table and its help
//                                     index as the plug-in reads them, its library read through the
//                                     same event reader
// prints the microseconds the read took; exits 1 when the table gave nothing
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/template/TemplateKeywords.h"
#include "Lib/pluginkit/template/TemplateWordsProvider.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Plugins/Blogstead/Components/BXACDataLoader.h"
#include "Plugins/Blogstead/Components/BlogsteadDynHelp.h"
#include "Plugins/Drupal/Components/DrupalACDataLoader.h"
#include "Plugins/Vellum/Components/VellumDynHelp.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

int ReadVoltTables(const char* szFile)
{
    const QM::PluginKit::CTemplateKeywords keywords(Win::FromUtf8(szFile), 1);
    const QM::PluginKit::CTemplateWordsProvider words(Win::FromUtf8(szFile));
    const auto start = std::chrono::steady_clock::now();
    const bool bKeywords = keywords.GetTable().FindKeyword(L"endfor") != 0;
    const bool bWords = !words.GetWords().aFilters.empty();
    const auto nUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld\n", static_cast<long long>(nUs));
    return bKeywords && bWords ? 0 : 1;
}

// Counts the classes of a preparsed library.
class CClassCounter final : public QM::XML::IXmlElementHandler
{
public:
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        if (element.m_sName == L"class")
            ++m_nClasses;
        return this;
    }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    int m_nClasses = 0;
};

// Reads a plug-in's three files of its data folder below the program folder as a first use
// does: fnRead the plug-in's own readers, then its library through the event reader; prints
// the microseconds and gives 0 when fnRead's tables and the library gave something.
template <class Read>
int ReadPluginTables(const char* szProgramFolder, const wchar_t* szLibrary, Read fnRead)
{
    QM::Testing::CFakeApplication app;
    app.m_sProgramFolder = Win::FromUtf8(szProgramFolder);
    CClassCounter library;
    const auto start = std::chrono::steady_clock::now();
    const auto fnCheck = fnRead(app);
    QM::XML::CXmlSaxParser::Parse(QM::PluginKit::DataFile(&app, szLibrary), false, &library);
    const auto nUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld\n", static_cast<long long>(nUs));
    return fnCheck() && library.m_nClasses > 0 ? 0 : 1;
}

int ReadVellumTables(const char* szProgramFolder)
{
    return ReadPluginTables(szProgramFolder, L"VellumData/vellum3_ac.xml",
                            [](QM::Testing::CFakeApplication& app)
                            {
                                auto pTypes = std::make_shared<Vellum::CVellumFuncTypesLoader>();
                                pTypes->SetSource(QM::PluginKit::DataFile(&app, L"VellumData/vellum_ac.xml"));
                                auto pHelp = std::make_shared<Vellum::CVellumDynHelpHandler>(&app);
                                pTypes->LoadFuncTypes();
                                pHelp->Init(&app);
                                return [pTypes, pHelp]
                                {
                                    return pTypes->GetReturnType(L"DAvozadu", L"getUser") == L"JUser" &&
                                           !pHelp->GetIndex()->empty();
                                };
                            });
}

int ReadBlogsteadTables(const char* szProgramFolder)
{
    return ReadPluginTables(szProgramFolder, L"BlogsteadData/blogstead_ac.xml",
                            [](QM::Testing::CFakeApplication& app)
                            {
                                auto pArguments = std::make_shared<Blogstead::CBXACDataLoader>();
                                auto pHelp = std::make_shared<Blogstead::CBlogsteadDynHelpHandler>(&app);
                                pArguments->Load(&app);
                                pHelp->Init(&app);
                                return [pArguments, pHelp]
                                { return !pArguments->GetFunctionNames().empty() && !pHelp->GetIndex()->empty(); };
                            });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--volt") == 0)
        return ReadVoltTables(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--vellum") == 0)
        return ReadVellumTables(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--blogstead") == 0)
        return ReadBlogsteadTables(argv[2]);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: bench_plugin_tables [--volt] FILE | --vellum|--blogstead PROGRAM_FOLDER\n");
        return 2;
    }
    Drupal::CDrupalACDataLoader hooks;
    const auto start = std::chrono::steady_clock::now();
    hooks.LoadFile(Win::FromUtf8(argv[1]));
    const auto nUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld\n", static_cast<long long>(nUs));
    return hooks.GetHooks(8).empty() ? 1 : 0;
}
