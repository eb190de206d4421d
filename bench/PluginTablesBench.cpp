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
// prints the microseconds the read took; exits 1 when the table gave nothing
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/template/TemplateKeywords.h"
#include "Lib/pluginkit/template/TemplateWordsProvider.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Plugins/Drupal/Components/DrupalACDataLoader.h"
#include "Plugins/Vellum/Components/VellumDynHelp.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"
#include "Win/CodePage.h"

#include <chrono>
#include <cstdio>
#include <cstring>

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

int ReadVellumTables(const char* szProgramFolder)
{
    QM::Testing::CFakeApplication app;
    app.m_sProgramFolder = Win::FromUtf8(szProgramFolder);
    Vellum::CVellumFuncTypesLoader types;
    types.SetSource(QM::PluginKit::DataFile(&app, L"VellumData/vellum_ac.xml"));
    Vellum::CVellumDynHelpHandler help(&app);
    CClassCounter library;
    const auto start = std::chrono::steady_clock::now();
    types.LoadFuncTypes();
    help.Init(&app);
    QM::XML::CXmlSaxParser::Parse(QM::PluginKit::DataFile(&app, L"VellumData/vellum3_ac.xml"), false, &library);
    const auto nUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld\n", static_cast<long long>(nUs));
    const bool bRead = types.GetReturnType(L"DAvozadu", L"getUser") == L"JUser" && !help.GetIndex()->empty() &&
                       library.m_nClasses > 0;
    return bRead ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--volt") == 0)
        return ReadVoltTables(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--vellum") == 0)
        return ReadVellumTables(argv[2]);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: bench_plugin_tables [--volt] FILE | --vellum PROGRAM_FOLDER\n");
        return 2;
    }
    Drupal::CDrupalACDataLoader hooks;
    const auto start = std::chrono::steady_clock::now();
    hooks.LoadFile(Win::FromUtf8(argv[1]));
    const auto nUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld\n", static_cast<long long>(nUs));
    return hooks.GetHooks(8).empty() ? 1 : 0;
}
