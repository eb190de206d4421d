// PHP and markup completion and function help in the running host; PHP over the code model of
// Debian's wordpress package. The model comes from the library cache that qmindex writes (qmindex
// --cache DIR FOLDER; DIR is QM_INDEX_CACHE, by default ~/.cache/quillmere/index): the folder
// is run as a library folder is loaded, the cache taken where it is current and written where it
// is not, and the members merged into the host's code model beside the committed tables. Each
// case is asked 1,000 times, at positions taken from WordPress's own files open in the host's
// views, and reports the 50th and 99th percentile as counters against its target (p99):
// - the lookups the completion handlers make: a class's members through three levels of parents
//   (WP_REST_Attachments_Controller, with $this's access) and the class nodes of names that
//   WordPress's files use (`new X`, `extends X`, `X::`), at most 20 ms;
// - from the request to the document's completion manager's sorted list, at most 20 ms each:
//   plain code at global scope without and with a typed letter (wp-settings.php), `$this->` in
//   the subclass three levels deep, `ClassName::`, and an argument of a call with flag values;
//   The list with a typed letter is also timed with 500 snippets of the user's in the store.
// - from typing "(" of a call to its function-help text, at most 10 ms;
// - style sheets, from the request to the sorted list, at most 20 ms each: the values after
//   "color: " in wp-admin/css/common.css, the variables after a typed "$" in
//   wp-admin/css/colors/_admin.scss (with _variables.scss, which declares them, open beside it).
// - markup, from the request to the sorted list, at most 20 ms each: a letter typed in the text
//   of a generated 10 MB page, 1 MB after its last ">"; "<" typed inside a generated list 60
//   levels deep; "<" typed in the home template of the twentytwentythree theme (Debian's
//   wordpress-theme-twentytwentythree, unpacked beside the wordpress package).
// - Drupal, at most 20 ms each: the hook list at the top level of a module file with the shipped
//   hook table, and the project's functions after "'page callback' =>" of a menu hook's items
//   (WordPress's functions standing for a project's).
// - JavaScript, with jQuery (wp-includes/js/jquery/jquery.js) open and in the code model: the
//   list after `document.getElementById('x').` and in plain code at the top level, at most
//   20 ms each, at probe lines put after jQuery's text in a script of the same size.
// Every case with a target also has half of its requests done within 8 ms (p50).
// On a busy machine the clock also counts the time other processes held the processor; beside
// p50_ms and p99_ms each case reports own_p50_ms and own_p99_ms, the clock less that wait, and
// the run prints its build type and the machine's load. The run exits with 1 when a p99 or a
// p50 (of the clock) is over its target.
//   build/bin/bench_completion   (QM_WORDPRESS names the package's folder when it is elsewhere)

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICSACItemsGetter.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Plugins/Drupal/Components/DrupalACDataLoader.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalHookCompletion.h"
#include "Plugins/Drupal/Components/DrupalMenuCompletion.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Snipster/Components/SMComponent.h"
#include "Synx/Components/MemberLoaders/PhpClassLoader.h"
#include "Synx/Components/ParserComponent/CodeStructureCache.h"
#include "Synx/Components/ParserComponent/LocalCSKeeper.h"
#include "Synx/Components/ParserComponent/ParseWorkers.h"
#include "Synx/Components/ParserComponent/ProjectRunFiles.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Gui/App.h"

#include "bench/BenchSupport.h"
#include "bench/WordPressRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace QM::SyntaxParser;
using CTree = CCodeStructureTree<CPhpMember>;
using QM::Base::CTextPoint;

constexpr int kRequests = 1000;
constexpr double kListTargetMs = 20;
constexpr double kHelpTargetMs = 10;
// Every case with a target: half of the requests at most this long.
constexpr double kMedianTargetMs = 8;

// The cases whose p99 went over the target.
std::vector<std::string> g_aOver;
// The machine's load when the run began: other work on it lengthens the clock's figures.
std::string g_sLoadAtStart;

IParserComponent& Parser()
{
    auto* pComponent = dynamic_cast<IParserComponent*>(DocTest::Host().GetComponent(L"IParserComponent").get());
    if (!pComponent)
        throw QM::Base::CCriticalError(L"the program runs without its parser library", __LINE__, __FILE__);
    return *pComponent;
}

CTree& PhpTree()
{
    return *Parser().GetCodeStructure()->GetPhpTree();
}

struct SModel
{
    bool bReady = false;
    std::string sError;
    std::size_t nFiles = 0;
    std::size_t nFromCache = 0;
};

// The host with its tables read and WordPress merged into its code model; once.
SModel& Model()
{
    static SModel s_model;
    static bool s_bTried = false;
    if (s_bTried)
        return s_model;
    s_bTried = true;
    const std::filesystem::path folder = QM::Bench::WordPressFolder();
    if (folder.empty())
    {
        s_model.sError = "no WordPress files (tools/common.sh unpacks them)";
        return s_model;
    }
    // The program reads its tables once a document has opened, at its first idle moment after: a
    // small file of a folder of the run's own is opened for them.
    const std::wstring sTablesFolder = Win::MakePrivateTempFolder(L"qm-bench-tables");
    const std::wstring sTablesFile = sTablesFolder + L"/asks-for-tables.txt";
    Win::WriteFileAtomic(sTablesFile, "opened for the definition tables\n");
    DocTest::Manager().OpenDocument(sTablesFile, nullptr, true);
    const SPhpRegions& php = *Parser().GetDefRegions()->m_pPhp;
    const auto HasJsonEncode = [&]
    {
        for (const ISynRegion* pRegion : {php.m_pFunction->m_pName, php.m_pGlobal->m_pFuncName})
            if (PhpTree().FindMember(MakeMemberProbe(L"json_encode", pRegion)))
                return true;
        return false;
    };
    // (Idle work runs only in a loop that sleeps.)
    for (int i = 0; i < 1000 && !HasJsonEncode(); ++i)
        Win::CApp::PumpMessages(20);
    if (!HasJsonEncode())
    {
        s_model.sError = "the host did not read its tables";
        return s_model;
    }
    SFolderRun run = QM::Bench::WordPressRun(folder);
    const FParseFile fnParse = QM::Bench::ParseThrough(Parser().GetSynxDocManager());
    CLocalCSKeeper keeper;
    SFolderRunResult result;
    Win::CApp::RunWhileResponsive([&](const Win::CStopFlag&)
                                  { result = RunFolder(run, *Parser().GetDefRegions(), fnParse, keeper); });
    DocTest::Pump(0);
    MoveMembersInto(*Parser().GetCodeStructure(), keeper);
    s_model.nFiles = result.nFiles;
    s_model.nFromCache = result.nFromCache;
    s_model.bReady = true;
    return s_model;
}

// A WordPress file open in a view of the host, parsed whole.
struct SOpenFile
{
    CQuillmereDoc* pHost = nullptr;
    std::shared_ptr<ISynxDocument> pDocument;
    std::shared_ptr<IACManager> pManager;
    std::shared_ptr<IFunctionHelpTTManager> pHelp;
    std::wstring sText;
};

// Let go before the host stops: the parser documents need its timers to end.
std::map<std::string, SOpenFile> g_files;

SOpenFile& OpenPath(const std::string& sKey, const std::filesystem::path& path);

SOpenFile& Open(const std::string& sRelative)
{
    return OpenPath(sRelative, QM::Bench::WordPressFile(sRelative));
}

SOpenFile& OpenPath(const std::string& sKey, const std::filesystem::path& path)
{
    SOpenFile& file = g_files[sKey];
    if (file.pHost || path.empty())
        return file;
    file.pHost = DocTest::Doc(DocTest::Manager().OpenDocument(Win::FromUtf8(path.string()), nullptr, true));
    if (!file.pHost)
        return file;
    file.pDocument = Parser().GetSynxDocManager()->GetDocument(file.pHost);
    file.pDocument->Parse(true);
    DocTest::Pump(200);
    file.pManager = std::dynamic_pointer_cast<IACManager>(file.pDocument->GetComponent(L"IACManager"));
    file.pHelp =
        std::dynamic_pointer_cast<IFunctionHelpTTManager>(file.pDocument->GetComponent(L"IFunctionHelpTTManager"));
    file.sText = DocTest::TextOf(file.pHost);
    return file;
}

// The (column, line) of each offset in the text, the offsets in order.
std::vector<CTextPoint> PointsAt(const std::wstring& s, const std::vector<std::size_t>& aOffsets)
{
    std::vector<CTextPoint> aPoints;
    CTextPoint pt(0, 0);
    std::size_t i = 0;
    for (std::size_t nOffset : aOffsets)
    {
        for (; i < nOffset; ++i)
            pt = s[i] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
        aPoints.push_back(pt);
    }
    return aPoints;
}

bool IsNameChar(wchar_t ch)
{
    return std::iswalnum(ch) || ch == L'_';
}

// The timing of one case: the clock and the clock less the time the thread waited for a
// processor.
class CTimes
{
public:
    template <class F> void Time(F&& fn)
    {
        const double dWait = m_wait.Ms();
        const auto start = std::chrono::steady_clock::now();
        fn();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        m_aMs.push_back(ms);
        m_aOwnMs.push_back(std::max(0.0, ms - (m_wait.Ms() - dWait)));
    }

    // dTargetMs 0: a case for scale, with no target.
    void Report(benchmark::State& state, double dTargetMs, const char* pszCase) const
    {
        if (m_aMs.empty())
            return;
        const double dP99 = QM::Bench::Percentile(m_aMs, 0.99);
        state.counters["p50_ms"] = QM::Bench::Percentile(m_aMs, 0.5);
        state.counters["p99_ms"] = dP99;
        state.counters["own_p50_ms"] = QM::Bench::Percentile(m_aOwnMs, 0.5);
        state.counters["own_p99_ms"] = QM::Bench::Percentile(m_aOwnMs, 0.99);
        if (dTargetMs <= 0)
            return;
        state.counters["target_ms"] = dTargetMs;
        if (dP99 > dTargetMs || QM::Bench::Percentile(m_aMs, 0.5) > kMedianTargetMs)
            g_aOver.push_back(pszCase);
    }

private:
    const QM::Bench::CRunQueueWait m_wait;
    std::vector<double> m_aMs;
    std::vector<double> m_aOwnMs;
};

bool Ready(benchmark::State& state)
{
    const SModel& model = Model();
    if (!model.bReady)
        state.SkipWithError(model.sError.c_str());
    return model.bReady;
}

// ---- the lookups the handlers make

constexpr const wchar_t* kDeepClass = L"WP_REST_Attachments_Controller";

void BM_ClassMembersThreeLevelsDeep(benchmark::State& state)
{
    if (!Ready(state))
        return;
    ICSACItemsGetter* pGetter = Parser().GetCodeStructure()->GetMembersGetter();
    CTimes times;
    std::size_t nItems = 0;
    for (auto _ : state)
        for (int i = 0; i < kRequests; ++i)
            times.Time(
                [&]
                {
                    CACItemList aItems;
                    pGetter->CollectClassMembers(aItems, kDeepClass, kAccessThis, false);
                    nItems = aItems.size();
                });
    times.Report(state, kListTargetMs, "class members three levels deep");
    state.counters["entries"] = double(nItems);
}
BENCHMARK(BM_ClassMembersThreeLevelsDeep)->Iterations(1)->Unit(benchmark::kMillisecond);

// The class names WordPress's files name after "new ", "extends " and before "::".
std::vector<std::wstring> UsedClassNames()
{
    std::vector<std::wstring> aNames;
    for (const char* pszFile : {"wp-settings.php", "wp-includes/post.php", "wp-includes/class-wp-query.php",
                                "wp-includes/rest-api.php", "wp-includes/blocks.php", "wp-includes/script-loader.php"})
    {
        const std::filesystem::path path = QM::Bench::WordPressFile(pszFile);
        if (path.empty())
            continue;
        std::ifstream in(path, std::ios::binary);
        const std::wstring sText = Win::FromUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
        for (std::size_t n = 0; n < sText.size(); ++n)
        {
            std::size_t nStart = std::wstring::npos;
            if (sText.compare(n, 4, L"new ") == 0 || sText.compare(n, 8, L"extends ") == 0)
                nStart = sText.find(L' ', n) + 1;
            else if (sText.compare(n, 2, L"::") == 0)
            {
                nStart = n;
                while (nStart > 0 && IsNameChar(sText[nStart - 1]))
                    --nStart;
            }
            if (nStart == std::wstring::npos || nStart >= sText.size() || !std::iswupper(sText[nStart]))
                continue;
            std::size_t nEnd = nStart;
            while (nEnd < sText.size() && IsNameChar(sText[nEnd]))
                ++nEnd;
            aNames.push_back(sText.substr(nStart, nEnd - nStart));
        }
    }
    return aNames;
}

using FFindClasses = std::function<std::vector<const CTree::node*>(const std::wstring& sName)>;

// Looks the names WordPress's files use up in turn, kRequests times.
void TimeClassLookups(benchmark::State& state, const char* pszCase, double dTargetMs, const FFindClasses& fnFind)
{
    if (!Ready(state))
        return;
    const std::vector<std::wstring> aNames = UsedClassNames();
    if (aNames.empty())
    {
        state.SkipWithError("no class names found in WordPress's files");
        return;
    }
    CTimes times;
    std::size_t nFound = 0;
    for (auto _ : state)
        for (int i = 0; i < kRequests; ++i)
            times.Time([&] { nFound += !fnFind(aNames[std::size_t(i) % aNames.size()]).empty(); });
    times.Report(state, dTargetMs, pszCase);
    state.counters["names"] = double(aNames.size());
    state.counters["found_pct"] = 100.0 * double(nFound) / kRequests;
}

void BM_ClassLookupsByName(benchmark::State& state)
{
    CPhpClassLoader loader(&PhpTree(), Parser().GetDefRegions(), Parser().GetACItemFactory(), nullptr);
    TimeClassLookups(state, "class lookups by name", kListTargetMs,
                     [&](const std::wstring& sName) { return loader.FindClasses(sName); });
}
BENCHMARK(BM_ClassLookupsByName)->Iterations(1)->Unit(benchmark::kMillisecond);

// For scale, not against a target: the same names found as the class loader found them before
// the tree kept its name index, by walking the top level and each container's members.
void BM_ClassLookupsByWalkForScale(benchmark::State& state)
{
    const ISynRegion* pClass = Parser().GetDefRegions()->m_pPhp->m_pClass->m_pName;
    TimeClassLookups(state, "class lookups by walking", 0,
                     [&](const std::wstring& sName)
                     {
                         std::vector<const CTree::node*> aClasses;
                         const auto Take = [&](const CTree::node* pFirst)
                         {
                             for (const CTree::node* n = pFirst; n; n = n->next_sibling)
                                 if (n->data.m_pRegion == pClass && n->data.m_sName == sName)
                                     aClasses.push_back(n);
                         };
                         for (const CTree::node* c = PhpTree().GetRoot()->first_child; c; c = c->next_sibling)
                         {
                             const std::wstring& sChild = c->data.m_sName;
                             if (sChild == L"__GLOBAL__" || sChild == L"__LIBRARY__")
                                 Take(c->first_child);
                             else if (sChild == L"__PREPARSED__")
                                 for (const CTree::node* pLib = c->first_child; pLib; pLib = pLib->next_sibling)
                                     Take(pLib->first_child);
                             else if (c->data.m_pRegion == pClass && sChild == sName)
                                 aClasses.push_back(c);
                         }
                         return aClasses;
                     });
}
BENCHMARK(BM_ClassLookupsByWalkForScale)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- from the request to the manager's sorted list, and to the function-help text

// What one request asks at a position of the open file (its offset in the text); how many
// entries, or texts, it answered.
using FAsk = std::function<std::size_t(SOpenFile& file, const CTextPoint& pt, std::size_t nOffset)>;
using FOffsets = std::function<std::vector<std::size_t>(const std::wstring& sText)>;

// Asks at each position of the case in the open file in turn, kRequests times, the caret put
// there before each request; sWhat names the file in the messages.
void TimeInFile(benchmark::State& state, const char* pszCase, double dTargetMs, SOpenFile& file,
                const std::string& sWhat, const FOffsets& fnOffsets, const FAsk& fnAsk)
{
    if (!file.pManager)
    {
        state.SkipWithError((sWhat + " is not there, or has no completion").c_str());
        return;
    }
    std::vector<std::size_t> aOffsets = fnOffsets(file.sText);
    std::sort(aOffsets.begin(), aOffsets.end());
    const std::vector<CTextPoint> aPoints = PointsAt(file.sText, aOffsets);
    if (aPoints.empty())
    {
        state.SkipWithError(("no position of the case in " + sWhat).c_str());
        return;
    }
    CTimes times;
    std::size_t nAnswered = 0;
    for (auto _ : state)
        for (int i = 0; i < kRequests; ++i)
        {
            const std::size_t k = std::size_t(i) % aPoints.size();
            DocTest::PutCaret(file.pHost, aPoints[k].x, aPoints[k].y);
            times.Time([&] { nAnswered += fnAsk(file, aPoints[k], aOffsets[k]); });
        }
    times.Report(state, dTargetMs, pszCase);
    state.counters["positions"] = double(aPoints.size());
    state.counters["answered_avg"] = double(nAnswered) / kRequests;
}

// The same over a file of the wordpress package.
void TimeAt(benchmark::State& state, const char* pszCase, double dTargetMs, const std::string& sFile,
            const FOffsets& fnOffsets, const FAsk& fnAsk)
{
    if (!Ready(state))
        return;
    TimeInFile(state, pszCase, dTargetMs, Open(sFile), sFile + " of the wordpress package", fnOffsets, fnAsk);
}

// The manager's list on request (ch 0), or on the character typed before the position (ch
// 1: the one the text has there).
FAsk List(wchar_t ch)
{
    return [ch](SOpenFile& file, const CTextPoint& pt, std::size_t nOffset)
    {
        wchar_t chTyped = ch == 1 ? file.sText[nOffset - 1] : ch;
        return (ch ? file.pManager->GetItemsOnChar(chTyped, pt) : file.pManager->GetItems(pt)).size();
    };
}

// The starts of the lines of code at the top level (a name at the line's start), or the
// places after their first letter.
FOffsets GlobalLineStarts(std::size_t nAfter)
{
    return [nAfter](const std::wstring& s)
    {
        std::vector<std::size_t> aOffsets;
        for (std::size_t n = s.find(L'\n'); n != std::wstring::npos && n + 2 < s.size(); n = s.find(L'\n', n + 1))
            if (std::iswlower(s[n + 1]) && IsNameChar(s[n + 2]))
                aOffsets.push_back(n + 1 + nAfter);
        return aOffsets;
    };
}

const std::string kGlobalFile = "wp-settings.php";

void BM_PlainCodeAtGlobalScope(benchmark::State& state)
{
    TimeAt(state, "plain code at global scope", kListTargetMs, kGlobalFile, GlobalLineStarts(0), List(0));
}
BENCHMARK(BM_PlainCodeAtGlobalScope)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainCodeAtGlobalScopeTypedLetter(benchmark::State& state)
{
    TimeAt(state, "plain code at global scope, a letter typed", kListTargetMs, kGlobalFile, GlobalLineStarts(1),
           List(1));
}
BENCHMARK(BM_PlainCodeAtGlobalScopeTypedLetter)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same with 500 snippets of the user's beside the default ones: the snippet entries are
// filtered and made for every list.
void BM_PlainCodeWithUserSnippets(benchmark::State& state)
{
    auto* pSnippets = dynamic_cast<QM::Snipster::CSMComponent*>(DocTest::Host().GetComponent(L"ISMComponent").get());
    if (!pSnippets)
    {
        state.SkipWithError("Snipster.so did not load");
        return;
    }
    const QM::Snipster::TSnippets before = pSnippets->Store().GetAll();
    QM::Snipster::TSnippets many = before;
    const wchar_t* const aTypes[] = {L"PHP", L"SQL", L"All", L"Javascript", L"CSS"};
    for (int i = 0; i < 500; ++i)
        many.push_back({L"snip" + std::to_wstring(i), L"if (@cond" + std::to_wstring(i) + L") {\n\t@\n}",
                        aTypes[i % 5], 0});
    pSnippets->Store().ReplaceAll(many);
    TimeAt(state, "plain code at global scope, a letter typed, 500 user snippets", kListTargetMs, kGlobalFile,
           GlobalLineStarts(1), List(1));
    pSnippets->Store().ReplaceAll(before);
}
BENCHMARK(BM_PlainCodeWithUserSnippets)->Iterations(1)->Unit(benchmark::kMillisecond);

// The offsets right after each occurrence of the text.
std::vector<std::size_t> After(const std::wstring& s, const std::wstring& sWhat)
{
    std::vector<std::size_t> aOffsets;
    for (std::size_t n = s.find(sWhat); n != std::wstring::npos; n = s.find(sWhat, n + 1))
        aOffsets.push_back(n + sWhat.size());
    return aOffsets;
}

void BM_ThisInASubclassThreeLevelsDeep(benchmark::State& state)
{
    TimeAt(state, "$this-> three levels deep", kListTargetMs,
           "wp-includes/rest-api/endpoints/class-wp-rest-attachments-controller.php",
           [](const std::wstring& s) { return After(s, L"$this->"); }, List(L'>'));
}
BENCHMARK(BM_ThisInASubclassThreeLevelsDeep)->Iterations(1)->Unit(benchmark::kMillisecond);

// After "ClassName::" of a capitalised class name (not self::, parent:: or static::).
std::vector<std::size_t> AfterClassNames(const std::wstring& s)
{
    std::vector<std::size_t> aOffsets;
    for (std::size_t n : After(s, L"::"))
    {
        std::size_t nStart = n - 2;
        while (nStart > 0 && IsNameChar(s[nStart - 1]))
            --nStart;
        if (nStart < n - 2 && std::iswupper(s[nStart]))
            aOffsets.push_back(n);
    }
    return aOffsets;
}

void BM_AfterClassName(benchmark::State& state)
{
    TimeAt(state, "ClassName::", kListTargetMs, "wp-includes/blocks.php", AfterClassNames, List(L':'));
}
BENCHMARK(BM_AfterClassName)->Iterations(1)->Unit(benchmark::kMillisecond);

// The start of the second argument of each call of a function with flag values (the blanks
// after the comma skipped).
std::vector<std::size_t> FlagArguments(const std::wstring& s)
{
    std::vector<std::size_t> aOffsets;
    for (const std::wstring sFunction : {L"htmlspecialchars(", L"json_encode(", L"htmlentities(",
                                         L"html_entity_decode(", L"preg_split(", L"array_filter(", L"str_pad(",
                                         L"pathinfo("})
        for (std::size_t n : After(s, sFunction))
        {
            if (n > sFunction.size() && IsNameChar(s[n - sFunction.size() - 1]))
                continue;
            int nDepth = 1;
            for (std::size_t i = n; i < s.size() && nDepth > 0 && s[i] != L';'; ++i)
            {
                if (s[i] == L'(' || s[i] == L'[')
                    ++nDepth;
                else if (s[i] == L')' || s[i] == L']')
                    --nDepth;
                else if (s[i] == L',' && nDepth == 1)
                {
                    std::size_t nArg = i + 1;
                    while (nArg < s.size() && s[nArg] == L' ')
                        ++nArg;
                    aOffsets.push_back(nArg);
                    break;
                }
            }
        }
    return aOffsets;
}

void BM_CallArgumentWithFlagValues(benchmark::State& state)
{
    TimeAt(state, "a call argument with flag values", kListTargetMs, "wp-includes/formatting.php", FlagArguments,
           List(0));
}
BENCHMARK(BM_CallArgumentWithFlagValues)->Iterations(1)->Unit(benchmark::kMillisecond);

// Right after the "(" of each call of a name (no keyword, no declaration).
std::vector<std::size_t> CallOpenings(const std::wstring& s)
{
    static const std::set<std::wstring> s_keywords = {L"if",     L"elseif", L"while",  L"for",      L"foreach",
                                                      L"switch", L"array",  L"isset",  L"empty",    L"list",
                                                      L"unset",  L"return", L"echo",   L"function", L"catch"};
    std::vector<std::size_t> aOffsets;
    for (std::size_t n : After(s, L"("))
    {
        std::size_t nStart = n - 1;
        while (nStart > 0 && IsNameChar(s[nStart - 1]))
            --nStart;
        if (nStart == n - 1 || !std::iswalpha(s[nStart]) || s_keywords.contains(s.substr(nStart, n - 1 - nStart)))
            continue;
        if (nStart >= 9 && s.compare(nStart - 9, 9, L"function ") == 0)
            continue;
        aOffsets.push_back(n);
    }
    return aOffsets;
}

void BM_FunctionHelpAfterOpeningBracket(benchmark::State& state)
{
    TimeAt(state, "function help after \"(\"", kHelpTargetMs, "wp-includes/post.php", CallOpenings,
           [](SOpenFile& file, const CTextPoint& pt, std::size_t)
           { return std::size_t(file.pHelp && !file.pHelp->GetFunctionHelp(pt.x, pt.y, L"", true).m_sText.empty()); });
}
BENCHMARK(BM_FunctionHelpAfterOpeningBracket)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- style sheets

void BM_CssValuesAfterColon(benchmark::State& state)
{
    TimeAt(state, "CSS values after \"color: \"", kListTargetMs, "wp-admin/css/common.css",
           [](const std::wstring& s) { return After(s, L"color: "); }, List(0));
}
BENCHMARK(BM_CssValuesAfterColon)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScssVariablesAfterDollar(benchmark::State& state)
{
    // The variables are declared in the colour scheme's variables file, which the code model
    // knows once it is open (its tree goes to the model half a second after its parse).
    if (Ready(state) && Open("wp-admin/css/colors/_variables.scss").pHost)
        DocTest::Pump(1500);
    TimeAt(state, "SCSS variables after \"$\"", kListTargetMs, "wp-admin/css/colors/_admin.scss",
           [](const std::wstring& s) { return After(s, L"$"); }, List(1));
}
BENCHMARK(BM_ScssVariablesAfterDollar)->Iterations(1)->Unit(benchmark::kMillisecond);
// ---- markup: from the request to the sorted list of a page, no code model needed

// An HTML file written for the benchmark, open in a view of the host and parsed whole.
SOpenFile& OpenGenerated(const std::string& sName, const std::string& sText)
{
    const std::string sKey = "generated/" + sName;
    if (g_files.count(sKey) && g_files[sKey].pHost)
        return g_files[sKey];
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_bench_markup";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / sName;
    std::ofstream(path, std::ios::binary) << sText;
    SOpenFile& file = OpenPath(sKey, path);
    // A large page's parse takes longer than a WordPress file's to be stored.
    DocTest::Pump(300);
    return file;
}

// A 10 MB page: 9 MB of sections, then a paragraph of 1 MB of prose without a ">".
std::string LongPage()
{
    std::string s = "<!DOCTYPE html>\n<html>\n<head><title>Archive</title></head>\n<body>\n";
    for (int i = 0; s.size() < 9u * 1024 * 1024; ++i)
        s += "<section id=\"s" + std::to_string(i) + "\"><h2>Entry " + std::to_string(i) +
             "</h2><p class=\"note\">Shipped on <em>Monday</em> to <a href=\"/orders/" + std::to_string(i) +
             "\">the depot</a>.</p></section>\n";
    s += "<p>\n";
    const std::size_t nProse = s.size();
    while (s.size() - nProse < 1024u * 1024)
        s += "The parcel left the depot early and reached the coast by noon while the rain held off\n";
    return s + "end</p>\n</body>\n</html>\n";
}

void BM_HtmlLetterInALongText(benchmark::State& state)
{
    SOpenFile& file = OpenGenerated("long-page.html", LongPage());
    // After the first letter of each of the prose's last 200 words: a megabyte after the last ">".
    TimeInFile(state, "HTML: a letter typed 1 MB after the last \">\"", kListTargetMs, file, "the page",
                 [](const std::wstring& s)
                 {
                     std::vector<std::size_t> aOffsets;
                     for (std::size_t n = s.rfind(L"end</p>"); aOffsets.size() < 200 && n != std::wstring::npos && n > 0;
                          n = s.rfind(L' ', n - 1))
                         aOffsets.push_back(n + 2);
                     return aOffsets;
                 },
                 List(1));
}
BENCHMARK(BM_HtmlLetterInALongText)->Iterations(1)->Unit(benchmark::kMillisecond);

// A list 60 levels deep whose items are left open, with a "<" just typed on a line of its own
// at every level.
std::string DeepListPage()
{
    std::string s = "<!DOCTYPE html>\n<html>\n<body>\n";
    for (int i = 0; i < 60; ++i)
        s += std::string(std::size_t(i), ' ') + "<ul class=\"level" + std::to_string(i) + "\">\n" +
             std::string(std::size_t(i), ' ') + "<li>Item " + std::to_string(i) + "\n" +
             std::string(std::size_t(i), ' ') + "<\n";
    for (int i = 60; i-- > 0;)
        s += std::string(std::size_t(i), ' ') + "</ul>\n";
    return s + "</body>\n</html>\n";
}

void BM_HtmlLessThanInADeepList(benchmark::State& state)
{
    SOpenFile& file = OpenGenerated("deep-list.html", DeepListPage());
    TimeInFile(state, "HTML: \"<\" inside a deep list", kListTargetMs, file, "the page",
                 [](const std::wstring& s)
                 {
                     // Right after each "<" that stands alone at a line's end.
                     std::vector<std::size_t> aOffsets;
                     for (std::size_t n : After(s, L"<\n"))
                         aOffsets.push_back(n - 1);
                     return aOffsets;
                 },
               List(L'<'));
}
BENCHMARK(BM_HtmlLessThanInADeepList)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HtmlLessThanInAThemeTemplate(benchmark::State& state)
{
    const std::filesystem::path path =
        QM::Bench::WordPressFile("wp-content/themes/twentytwentythree/templates/home.html");
    if (path.empty())
    {
        state.SkipWithError("no twentytwentythree theme (Debian's wordpress-theme-twentytwentythree, unpacked "
                            "beside the wordpress package)");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    SOpenFile& file = OpenGenerated("home.html", std::string(std::istreambuf_iterator<char>(in), {}));
    // Right after each "<" that opens a start tag, as if it had just been typed.
    TimeInFile(state, "HTML: \"<\" in a twentytwentythree template", kListTargetMs, file, "the page",
                 [](const std::wstring& s)
                 {
                     std::vector<std::size_t> aOffsets;
                     for (std::size_t n : After(s, L"<"))
                         if (n < s.size() && std::iswalpha(s[n]))
                             aOffsets.push_back(n);
                     return aOffsets;
                 },
               List(L'<'));
}
BENCHMARK(BM_HtmlLessThanInAThemeTemplate)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- JavaScript: jQuery open in a view, its members in the code model

const std::string kJQuery = "wp-includes/js/jquery/jquery.js";
constexpr int kProbeLines = 100;

// jQuery's text with probe lines at its end, at the top level: a chain typed through the
// browser tables (the statement ended on the next line, so that the next chain starts anew),
// then an empty line of plain code.
SOpenFile& OpenJsProbe()
{
    const std::filesystem::path jquery = QM::Bench::WordPressFile(kJQuery);
    if (jquery.empty())
        return g_files["js probe"];
    if (!g_files.count(kJQuery))
    {
        // jQuery's own members reach the code model half a second after its parse.
        Open(kJQuery);
        DocTest::Pump(1500);
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm-bench-completion";
    std::filesystem::create_directories(folder);
    const std::filesystem::path probe = folder / "jquery-probe.js";
    std::string sText = Win::ReadWholeFile(Win::FromUtf8(jquery.string())) + "\n";
    for (int i = 0; i < kProbeLines; ++i)
        sText += "document.getElementById('x" + std::to_string(i) + "').\n;\n\n";
    Win::WriteFileAtomic(Win::FromUtf8(probe.string()), sText);
    return OpenPath("js probe", probe);
}

void TimeJsProbe(benchmark::State& state, const char* pszCase, const std::wstring& sAfter, wchar_t ch)
{
    if (!Ready(state))
        return;
    SOpenFile& file = OpenJsProbe();
    // Only the probe lines: jQuery's own text has chains of that shape too.
    const FOffsets fnProbes = [&](const std::wstring& sText)
    {
        const std::size_t nProbes = sText.find(L"\ndocument.getElementById('x0').");
        std::vector<std::size_t> aOffsets = After(sText, sAfter);
        std::erase_if(aOffsets, [&](std::size_t n) { return nProbes == std::wstring::npos || n < nProbes; });
        return aOffsets;
    };
    const std::vector<std::size_t> aFirst = file.pManager ? fnProbes(file.sText) : std::vector<std::size_t>();
    if (!aFirst.empty())
    {
        // The script's whole parse has to be stored before the probes stand in JavaScript.
        const CTextPoint pt = PointsAt(file.sText, {aFirst.front()}).front();
        for (int i = 0; i < 500 && file.pDocument->GetStructuresKeeper()->GetLanguageAt(pt.x, pt.y) != L"JS"; ++i)
            DocTest::Pump(20);
    }
    TimeInFile(state, pszCase, kListTargetMs, file, kJQuery + " of the wordpress package", fnProbes, List(ch));
}

void BM_JsElementChain(benchmark::State& state)
{
    TimeJsProbe(state, "JavaScript document.getElementById('x').", L"').", L'.');
}
BENCHMARK(BM_JsElementChain)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JsPlainCodeAtTopLevel(benchmark::State& state)
{
    TimeJsProbe(state, "JavaScript plain code at the top level", L"').\n;\n", 0);
}
BENCHMARK(BM_JsPlainCodeAtTopLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Drupal: a module file of a site, its hooks at the top level and the project's functions

// A module of 40 functions, each after an empty line, and a menu hook of 40 items, open in a view
// with the plug-in's hook and menu handlers on its completion manager as the plug-in hangs them on
// a module file of a Drupal site; the hook table is the shipped one, the functions WordPress's.
struct SDrupalModule
{
    SOpenFile* pFile = nullptr;
    Drupal::CDrupalACDataLoader hooks;
    std::shared_ptr<Drupal::CDrupalMenuACItemsCreator> pMenuTable = std::make_shared<Drupal::CDrupalMenuACItemsCreator>();
};

SDrupalModule& DrupalModule()
{
    static SDrupalModule s_module;
    if (s_module.pFile)
        return s_module;
    std::string sText = "<?php\n";
    for (int i = 0; i < 40; ++i)
        sText += "\nfunction mymodule_f" + std::to_string(i) + "($a, $b) {\n  return $a + $b;\n}\n";
    sText += "\nfunction mymodule_menu() {\n";
    for (int i = 0; i < 40; ++i)
        sText += "  $items['p" + std::to_string(i) + "'] = array('title' => 'P', 'page callback' => 'mymodule_f" +
                 std::to_string(i) + "');\n";
    sText += "  return $items;\n}\n";
    SOpenFile& file = OpenGenerated("mymodule.module", sText);
    s_module.pFile = &file;
    if (!file.pManager)
        return s_module;
    s_module.hooks.LoadFile(Win::FromUtf8(QM_DRUPAL_DATA_FOLDER "/drupalhooks_ac.xml"));
    s_module.pMenuTable->Use(&DocTest::Host(), [] { return 7; });
    s_module.pMenuTable->LoadFile(Win::FromUtf8(QM_DRUPAL_DATA_FOLDER "/drupal_menu_ac.xml"));
    file.pManager->AddHandler(std::make_shared<Drupal::CDrupalHooksACHandler>(s_module.hooks, &DocTest::Host(), L"mymodule", 7));
    auto pMenus = std::make_shared<Drupal::CDrupalMenuParser>(Parser().GetDefRegions());
    Drupal::AttachToDocument(*file.pDocument, pMenus);
    file.pManager->AddHandler(std::make_shared<Drupal::CDrupalMenuAC>(&DocTest::Host(), pMenus, s_module.pMenuTable));
    // The menu parser records the items at the next whole parse.
    file.pDocument->Parse(true);
    for (int i = 0; i < 500 && pMenus->GetArrays().size() < 40; ++i)
        DocTest::Pump(20);
    return s_module;
}

void BM_DrupalHooksAtTheTopLevelOfAModule(benchmark::State& state)
{
    if (!Ready(state))
        return;
    SDrupalModule& module = DrupalModule();
    // The empty lines before each function.
    const FOffsets fnEmptyLines = [](const std::wstring& sText)
    {
        std::vector<std::size_t> aOffsets;
        for (std::size_t n = sText.find(L"\n\nfunction"); n != std::wstring::npos; n = sText.find(L"\n\nfunction", n + 1))
            aOffsets.push_back(n + 1);
        return aOffsets;
    };
    TimeInFile(state, "Drupal hooks at the top level of a module", kListTargetMs, *module.pFile, "the module", fnEmptyLines,
               List(0));
}
BENCHMARK(BM_DrupalHooksAtTheTopLevelOfAModule)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DrupalMenuCallbacksOfTheProject(benchmark::State& state)
{
    if (!Ready(state))
        return;
    SDrupalModule& module = DrupalModule();
    TimeInFile(state, "Drupal menu callbacks: the project's functions", kListTargetMs, *module.pFile, "the module",
               [](const std::wstring& sText) { return After(sText, L"'page callback' =>"); }, List(1));
}
BENCHMARK(BM_DrupalMenuCallbacksOfTheProject)->Iterations(1)->Unit(benchmark::kMillisecond);

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg reads.
std::string LoadAverages()
{
    std::ifstream in("/proc/loadavg");
    std::string s1, s5, s15;
    in >> s1 >> s5 >> s15;
    return in ? s1 + " " + s5 + " " + s15 : std::string("unknown");
}

void Report()
{
    const SModel& model = Model();
    std::printf("build type %s, %u processors; load %s at the start, %s at the end\n", QM_BENCH_BUILD_TYPE,
                std::thread::hardware_concurrency(), g_sLoadAtStart.c_str(), LoadAverages().c_str());
    std::printf("model: %zu WordPress files, %zu of them from the cache in %s\n", model.nFiles, model.nFromCache,
                Win::ToUtf8(QM::Bench::IndexCacheFolder()).c_str());
    std::printf("targets (p99): %g ms from the request to the sorted list, %g ms to the function-help text; "
                "p50 at most %g ms\n",
                kListTargetMs, kHelpTargetMs, kMedianTargetMs);
    for (const std::string& sCase : g_aOver)
        std::printf("over its target: %s\n", sCase.c_str());
    std::fflush(stdout);
    g_files.clear();
    DocTest::CloseAllDocuments();
    DocTest::StopHost();
}

} // namespace

int main(int argc, char** argv)
{
    g_sLoadAtStart = LoadAverages();
    const int nResult = QM::Bench::RunOffscreen(argc, argv, &Report);
    return nResult != 0 ? nResult : (g_aOver.empty() ? 0 : 1);
}
