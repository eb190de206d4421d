// The template consumers over a real PHP tree: every PHP file of Debian's wordpress package parsed
// through the code model's file parse (qmindex's path) with the three consumers joined to its
// document as the plug-in joins them: each pass stored, and each place recorded inside its file's
// text.

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/pluginkit/RegionDispatcher.h"
#include "Lib/pluginkit/SemanticTreeSearch.h"
#include "Lib/pluginkit/WorkerDocumentsHook.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/WordPressKit.h"
#include "Plugins/Vellum/Components/Theme/VellumJDocSynx.h"
#include "Plugins/Vellum/Components/Theme/VellumSemanticParser.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateKeepers.h"
#include "Plugins/Vellum/Components/Theme/VellumTemplateParts.h"
#include "Plugins/Vellum/Components/Theme/VellumThemePhpParser.h"
#include "Plugins/Vellum/Components/VellumFuncTypesLoader.h"
#include "Synx/Indexer/Indexer.h"
#include "Win/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Vellum::TPoint;

struct SAttached
{
    std::wstring sPath;
    // Kept, so that their entries stay in the stores.
    Vellum::STemplateConsumers consumers;
};

// The places a text has: each line's length; a place after the last character of a line counts.
class CPlaces
{
public:
    explicit CPlaces(const std::wstring& sText)
    {
        std::size_t nStart = 0;
        for (std::size_t n = sText.find(L'\n'); n != std::wstring::npos; n = sText.find(L'\n', nStart = n + 1))
            m_aLengths.push_back(static_cast<int>(n - nStart));
        m_aLengths.push_back(static_cast<int>(sText.size() - nStart));
    }
    bool Holds(const TPoint& pt) const
    {
        return pt.y >= 0 && pt.x >= 0 && pt.y < static_cast<int>(m_aLengths.size()) && pt.x <= m_aLengths[pt.y];
    }

private:
    std::vector<int> m_aLengths;
};

// The function-types table of the plug-in's data.
std::shared_ptr<Vellum::CVellumFuncTypesLoader> FuncTypes()
{
    auto pFuncTypes = std::make_shared<Vellum::CVellumFuncTypesLoader>();
    pFuncTypes->SetSource(Win::FromUtf8(QM_VELLUM_DATA_FOLDER "/vellum_ac.xml"));
    return pFuncTypes;
}

// Every file of the folder parsed on nWorkers workers as qmindex parses it, fnStep run on each
// file's document before its parse (with the run's region set).
QM::SyntaxParser::Index::SResult
ParseFolder(const std::filesystem::path& folder,
            std::function<void(QM::SyntaxParser::ISynxDocument&, QM::SyntaxParser::CDefRegions*)> fnStep,
            unsigned nWorkers = 2)
{
    QM::SyntaxParser::Index::SOptions options;
    options.nWorkers = nWorkers;
    options.aFolders = {Win::FromUtf8(folder.string())};
    options.fnDocumentsStarted =
        [&](QM::SyntaxParser::ISynxDocumentManager& manager, QM::SyntaxParser::CDefRegions& regions)
    {
        manager.AddFactory(std::make_shared<QM::PluginKit::CWorkerDocumentsHook>(
            [&, pRegions = &regions](QM::SyntaxParser::ISynxDocument& document)
            { fnStep(document, pRegions); },
            L"VellumCorpusHook"));
    };
    QM::SyntaxParser::Index::PRunState pState;
    return QM::SyntaxParser::Index::Run(options, &pState);
}

TEST(VellumCorpus, EveryWordPressFileParsesWithEachRecordedPlaceInsideItsFile)
{
    QM_NEED_WORDPRESS(folder);
    // The run's documents tell the application object of the program's offscreen main.
    const auto pFuncTypes = FuncTypes();
    auto pStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
    auto pBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
    std::mutex lock;
    std::vector<SAttached> aAttached;
    const QM::SyntaxParser::Index::SResult result =
        ParseFolder(folder,
                    [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
                    {
                        Vellum::STemplateConsumers consumers = Vellum::AttachTemplateConsumers(
                            document, pRegions, pFuncTypes, pBlocks, pStatements);
                        if (!consumers.pBlocks)
                            return;
                        SAttached attached{document.GetPathName(), std::move(consumers)};
                        std::lock_guard guard(lock);
                        aAttached.push_back(std::move(attached));
                    });
    const std::vector<std::filesystem::path> aPhp = QM::SyntaxParser::Testing::FilesEndingWith(folder, {".php"});
    ASSERT_GT(aPhp.size(), 500u);
    EXPECT_GE(aAttached.size(), aPhp.size() * 9 / 10) << "the PHP files' documents had the consumers";
    // Each complete pass stored its results; the consumers, kept here, keep their entries.
    EXPECT_EQ(pBlocks->Size(), aAttached.size());
    EXPECT_EQ(pStatements->Size(), aAttached.size());
    std::size_t nBlocks = 0, nItems = 0, nRecords = 0;
    for (const SAttached& attached : aAttached)
    {
        const CPlaces places(QM::SyntaxParser::Testing::ReadText(Win::ToUtf8(attached.sPath)));
        std::ostringstream bad;
        const auto Check = [&](const TPoint& pt, const char* szWhat)
        {
            if (!places.Holds(pt))
                bad << " " << szWhat << "(" << pt.x << "," << pt.y << ")";
        };
        for (const Vellum::SPhpBlock& block : pBlocks->GetBlocks(attached.sPath))
        {
            ++nBlocks;
            Check(block.m_start, "block start");
            Check(block.m_end, "block end");
            if (block.m_end < block.m_start)
                bad << " a block ending before its start";
            for (const Vellum::SPhpBlockItem& item : block.m_items)
            {
                ++nItems;
                Check(item.m_memberPos, "member");
                Check(item.m_methodArgsStart, "method arguments");
                Check(item.m_callStart, "call start");
                Check(item.m_callEnd, "call end");
                Check(item.m_callArgsStart, "call arguments");
            }
        }
        for (const Vellum::SJDocStatement& statement : pStatements->GetStatements(attached.sPath))
        {
            Check(statement.m_start, "statement start");
            Check(statement.m_end, "statement end");
            for (const auto& [sName, attribute] : statement.m_attributes)
            {
                Check(attribute.m_start, "attribute start");
                Check(attribute.m_end, "attribute end");
            }
        }
        for (const Vellum::SVarType& record : attached.consumers.pTypes->GetRecords())
        {
            ++nRecords;
            Check(record.m_pos, "variable");
        }
        EXPECT_TRUE(bad.str().empty()) << Win::ToUtf8(attached.sPath) << ":" << bad.str();
    }
    EXPECT_GT(nBlocks, 500u);
    EXPECT_GT(nItems, 10000u) << "the calls of the PHP code";
    std::printf("%zu files parsed, %zu documents, %zu blocks, %zu items, %zu typed variables\n", result.nParsed,
                aAttached.size(), nBlocks, nItems, nRecords);
}

// Hands a consumer every region of a kind it reads, one by one, as the parser hands a consumer
// of its own: the model of what the consumer finds when nothing is passed over.
class CEveryRegionRelay final : public QM::SyntaxParser::IStateRegionHandler
{
public:
    explicit CEveryRegionRelay(QM::SyntaxParser::IStateRegionHandler& consumer) : m_consumer(consumer) {}
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
    {
        m_consumer.Attach(std::move(pReader));
    }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range,
                      std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
    {
        return m_consumer.OnParseBegin(range, std::move(pReader));
    }
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override
    {
        return m_consumer.MayAccept(range);
    }
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
    {
        if (m_consumer.ReadsRegion(region.m_pRegion))
            m_consumer.OnRegion(region);
        return false;
    }
    void OnParseEnd() override { m_consumer.OnParseEnd(); }
    void OnParseDone() override { m_consumer.OnParseDone(); }
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override
    {
        return m_consumer.ReadsRegion(pRegion);
    }
    std::wstring GetHandlerName() override { return L"CEveryRegionRelay"; }

private:
    QM::SyntaxParser::IStateRegionHandler& m_consumer;
};

// The consumers as the plug-in joins them (through its dispatcher, which passes over what each
// lets go at rest) store for every WordPress file exactly what the same consumers store when
// handed every region they read, one by one: blocks with every item, statements, typed variables
// (from a table of WordPress's own static factory calls, so that its files assign some).
TEST(VellumCorpus, ConsumersThatRestStoreWhatTheyStoreHearingEveryRegion)
{
    QM_NEED_WORDPRESS(folder);
    const QM::Testing::CTempFolder tables("qm_vellum_wp_types");
    const std::string sTable = tables.Path() + "/wordpress_types.xml";
    std::ofstream(sTable) << "<?xml version=\"1.0\"?>\n<vellum>\n"
                             "<func class=\"WP_Block_Type_Registry\" name=\"get_instance\" ret=\"WP_Block_Type_Registry\"/>\n"
                             "<func class=\"WP_Session_Tokens\" name=\"get_instance\" ret=\"WP_Session_Tokens\"/>\n"
                             "<func class=\"WP_Site_Health\" name=\"get_instance\" ret=\"WP_Site_Health\"/>\n"
                             "<func class=\"WP_Theme_JSON_Resolver\" name=\"get_merged_data\" ret=\"WP_Theme_JSON\"/>\n"
                             "<func class=\"ParagonIE_Sodium_Core_Util\" name=\"strlen\" ret=\"int\"/>\n"
                             "</vellum>\n";
    const auto pFuncTypes = std::make_shared<Vellum::CVellumFuncTypesLoader>();
    pFuncTypes->SetSource(Win::FromUtf8(sTable));
    auto pStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
    auto pBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
    auto pModelStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
    auto pModelBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
    struct SPair
    {
        std::wstring sPath;
        Vellum::STemplateConsumers joined;
        Vellum::STemplateConsumers model;
        std::vector<std::shared_ptr<CEveryRegionRelay>> aRelays;
    };
    std::mutex lock;
    std::vector<std::shared_ptr<SPair>> aPairs;
    ParseFolder(
        folder,
        [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
        {
            auto pPair = std::make_shared<SPair>();
            pPair->joined =
                Vellum::AttachTemplateConsumers(document, pRegions, pFuncTypes, pBlocks, pStatements);
            if (!pPair->joined.pBlocks)
                return;
            pPair->sPath = document.GetPathName();
            const auto pParser =
                std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
            const auto pReader =
                std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
            ASSERT_TRUE(pParser && pReader);
            std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhp;
            for (const auto& pSemantic : document.GetSemanticParsers())
                if (pSemantic && pSemantic->GetLanguage() == L"PHP" && !pPhp)
                    pPhp = pSemantic;
            Vellum::STemplateConsumers& model = pPair->model;
            model.pTypes = std::make_shared<Vellum::CVellumSemanticParser>(pRegions, pFuncTypes, pPhp);
            model.pBlocks =
                std::make_shared<Vellum::CVellumThemePhpParser>(pRegions, pModelBlocks, std::wstring());
            model.pStatements = std::make_shared<Vellum::CVellumJDocSynx>(pRegions, pModelStatements);
            for (const std::shared_ptr<Vellum::CVellumTemplateConsumer>& pConsumer :
                 {std::shared_ptr<Vellum::CVellumTemplateConsumer>(model.pTypes),
                  std::shared_ptr<Vellum::CVellumTemplateConsumer>(model.pBlocks),
                  std::shared_ptr<Vellum::CVellumTemplateConsumer>(model.pStatements)})
            {
                pConsumer->Join(nullptr, pReader);
                pConsumer->InitComponent(&document);
                pPair->aRelays.push_back(std::make_shared<CEveryRegionRelay>(*pConsumer));
                pParser->AddBackgroundConsumer(pPair->aRelays.back().get());
            }
            std::lock_guard guard(lock);
            aPairs.push_back(std::move(pPair));
        });
    ASSERT_GT(aPairs.size(), 500u);
    std::size_t nItems = 0, nDiffering = 0, nRecords = 0;
    for (const std::shared_ptr<SPair>& pPair : aPairs)
    {
        const std::vector<Vellum::SPhpBlock> aBlocks = pBlocks->GetBlocks(pPair->sPath);
        for (const Vellum::SPhpBlock& block : aBlocks)
            nItems += block.m_items.size();
        nRecords += pPair->joined.pTypes->GetRecords().size();
        const bool bSame =
            aBlocks == pModelBlocks->GetBlocks(pPair->sPath) &&
            pStatements->GetStatements(pPair->sPath) == pModelStatements->GetStatements(pPair->sPath) &&
            pPair->joined.pTypes->GetRecords() == pPair->model.pTypes->GetRecords();
        if (!bSame && ++nDiffering <= 5)
            ADD_FAILURE() << Win::ToUtf8(pPair->sPath) << ": the joined consumers stored otherwise";
    }
    EXPECT_EQ(nDiffering, 0u);
    EXPECT_GT(nItems, 10000u);
    EXPECT_GT(nRecords, 30u) << "variables assigned from the table's calls";
}

// Reads the text of every region of a pass, and of spans around it (empty, short, reaching past
// its line's end, over two lines), through the consumers' read of the pass's text, against the
// reader's own text of the same range.
class CTextProbe final : public Vellum::CVellumTemplateConsumer
{
public:
    CTextProbe(const QM::SyntaxParser::CDefRegions* pRegions, std::shared_ptr<QM::SyntaxParser::IReader> pReader)
        : CVellumTemplateConsumer(pRegions), m_pReader(std::move(pReader))
    {
    }
    ~CTextProbe() override { Detach(); }
    std::wstring GetComponentName() override { return L"CTextProbe"; }
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override
    {
        BeginPass(std::move(pReader));
        return true;
    }
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override
    {
        const TPoint& from = region.m_ptStart;
        const TPoint& to = region.m_ptEnd;
        Compare(from, to);
        Compare(from, from);
        Compare(from, TPoint(from.x + 1, from.y));
        Compare(TPoint(to.x, to.y), TPoint(to.x + 300, to.y));
        Compare(TPoint(from.x + 2, from.y), TPoint(to.x + 1, to.y + 1));
        return false;
    }
    void OnParseDone() override {}
    std::size_t Read() const { return m_nRead; }
    std::size_t Wrong() const { return m_nWrong; }

private:
    void Compare(const TPoint& from, const TPoint& to)
    {
        ++m_nRead;
        const std::wstring sModel = from < to ? m_pReader->GetTextRange(from.x, from.y, to.x, to.y) : std::wstring();
        if (View(from, to) != sModel && ++m_nWrong <= 3)
            ADD_FAILURE() << "(" << from.x << "," << from.y << ")-(" << to.x << "," << to.y << "): \""
                          << Win::ToUtf8(std::wstring(View(from, to))) << "\", the reader's \"" << Win::ToUtf8(sModel)
                          << "\"";
    }
    const std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    std::size_t m_nRead = 0;
    std::size_t m_nWrong = 0;
};

// The consumers' read of a pass's text, in line for most regions, gives for the regions of real
// files (every eighth WordPress file) and spans around them what the reader's own text gives.
TEST(VellumCorpus, TheConsumersReadOfARegionsTextIsTheReadersOwn)
{
    QM_NEED_WORDPRESS(folder);
    std::mutex lock;
    std::vector<std::shared_ptr<CTextProbe>> aProbes;
    std::size_t nFile = 0;
    ParseFolder(folder,
                [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
                {
                    {
                        std::lock_guard guard(lock);
                        if (nFile++ % 8 != 0)
                            return;
                    }
                    const auto pParser =
                        std::dynamic_pointer_cast<QM::SyntaxParser::IParser>(document.GetComponent(L"IParser"));
                    const auto pReader =
                        std::dynamic_pointer_cast<QM::SyntaxParser::IReader>(document.GetComponent(L"IReader"));
                    ASSERT_TRUE(pParser && pReader);
                    auto pProbe = std::make_shared<CTextProbe>(pRegions, pReader);
                    pProbe->Join(nullptr, pReader);
                    pProbe->InitComponent(&document);
                    pParser->AddBackgroundConsumer(pProbe.get());
                    document.AddComponent(pProbe);
                    std::lock_guard guard(lock);
                    aProbes.push_back(std::move(pProbe));
                });
    ASSERT_GT(aProbes.size(), 60u);
    std::size_t nRead = 0, nWrong = 0;
    for (const std::shared_ptr<CTextProbe>& pProbe : aProbes)
    {
        nRead += pProbe->Read();
        nWrong += pProbe->Wrong();
    }
    EXPECT_EQ(nWrong, 0u);
    EXPECT_GT(nRead, 500000u);
}

// Joined after a document's template consumers, it reads at each pass's end the type the PHP
// semantic tree of the pass gives each variable (the tree goes to the code model when the pass
// is done), and how many slots that parser's tree-changed signal has then.
class CTreeTypesTaker final : public QM::SyntaxParser::IStateRegionHandler
{
public:
    using TTypes = std::vector<std::pair<std::wstring, std::wstring>>;
    struct SSeen
    {
        std::mutex lock;
        std::map<std::wstring, TTypes> types;
        std::map<std::wstring, std::size_t> slots;
    };
    CTreeTypesTaker(std::wstring sPath, std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhp,
                    const QM::SyntaxParser::CDefRegions& regions, SSeen& seen)
        : m_sPath(std::move(sPath)), m_pPhp(std::move(pPhp)), m_pVarName(regions.m_pPhp->m_pVar->m_pName),
          m_pGlobalName(regions.m_pPhp->m_pGlobal->m_pVarName), m_seen(seen)
    {
    }
    ~CTreeTypesTaker() override { m_link.Leave(this); }
    void Join(std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher) { m_link.Join(std::move(pDispatcher), this); }

    bool OnParseBegin(const QM::SyntaxParser::SChangedRange&, std::shared_ptr<QM::SyntaxParser::IReader>) override
    {
        return true;
    }
    bool OnRegion(const QM::SyntaxParser::SStateRegion&) override { return false; }
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion*) override { return false; }
    void OnParseEnd() override
    {
        TTypes aTypes;
        using TTree = QM::PluginKit::SemanticTree::TTree;
        const std::function<void(TTree::iterator)> Walk = [&](TTree::iterator first)
        {
            for (TTree::iterator n = first; n; n = n->next_sibling)
            {
                if (n->data.m_pRegion == m_pVarName || n->data.m_pRegion == m_pGlobalName)
                    aTypes.emplace_back(n->data.m_sName, n->data.m_Info->m_sType);
                Walk(n->first_child);
            }
        };
        if (TTree* pTree = m_pPhp->GetSemanticTree())
            Walk(pTree->begin());
        std::lock_guard guard(m_seen.lock);
        m_seen.types[m_sPath] = std::move(aTypes);
        m_seen.slots[m_sPath] = m_pPhp->m_sigTreeChanged.num_slots();
    }
    void OnParseDone() override {}
    std::wstring GetHandlerName() override { return L"CTreeTypesTaker"; }

private:
    const std::wstring m_sPath;
    const std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> m_pPhp;
    const QM::SyntaxParser::ISynRegion* const m_pVarName;
    const QM::SyntaxParser::ISynRegion* const m_pGlobalName;
    SSeen& m_seen;
    QM::PluginKit::CRegionDispatcherLink m_link;
};

// A file of the code model's parse (parsed once, whole, with no editor) gets the class of each
// variable assigned from a listed factory call written into its PHP tree in its pass, as an open
// template does, and none of the thousands of such files makes the PHP parser's signal a slot.
TEST(VellumCorpus, AFileOfTheProjectsParseGetsItsFactoryTypesWithoutListeningForTheTree)
{
    const QM::Testing::CTempFolder folder("qm_vellum_types");
    folder.Write("a.php", "<?php $user = DAvozadu::getUser();\n"
                          "$db = DAvozadu::getDbo();\n"
                          "$other = DAvozadu::getNothing();\n"
                          "$x = ::foo();\n");
    folder.Write("templates/b/index.php", "<html><body>\n"
                                          "<?php function f() { return 1; }\n"
                                          "$doc = DAvozadu::getDocument(); ?>\n</body></html>\n");
    const auto pFuncTypes = FuncTypes();
    auto pStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
    auto pBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
    CTreeTypesTaker::SSeen seen;
    std::mutex lock;
    std::map<std::wstring, std::size_t> slotsBefore;
    std::vector<Vellum::STemplateConsumers> aKept;
    std::vector<std::shared_ptr<CTreeTypesTaker>> aTakers;
    ParseFolder(folder.Path(),
                [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
                {
                    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> pPhp;
                    for (const auto& pSemantic : document.GetSemanticParsers())
                        if (pSemantic && pSemantic->GetLanguage() == L"PHP" && !pPhp)
                            pPhp = pSemantic;
                    ASSERT_TRUE(pPhp);
                    const std::size_t nSlots = pPhp->m_sigTreeChanged.num_slots();
                    Vellum::STemplateConsumers consumers =
                        Vellum::AttachTemplateConsumers(document, pRegions, pFuncTypes, pBlocks, pStatements);
                    ASSERT_TRUE(consumers.pTypes);
                    std::shared_ptr<QM::PluginKit::CRegionDispatcher> pDispatcher;
                    for (const auto& pComponent : document.GetComponents(L"CVellumRegionDispatcher"))
                        if (!pDispatcher)
                            pDispatcher = std::dynamic_pointer_cast<QM::PluginKit::CRegionDispatcher>(pComponent);
                    ASSERT_TRUE(pDispatcher);
                    auto pTaker = std::make_shared<CTreeTypesTaker>(document.GetPathName(), pPhp, *pRegions, seen);
                    pTaker->Join(pDispatcher);
                    std::lock_guard guard(lock);
                    slotsBefore[document.GetPathName()] = nSlots;
                    aKept.push_back(std::move(consumers));
                    aTakers.push_back(std::move(pTaker));
                });
    const std::wstring sA = folder.W() + L"/a.php", sB = folder.W() + L"/templates/b/index.php";
    std::lock_guard guard(seen.lock);
    ASSERT_EQ(seen.types.size(), 2u);
    const auto TypeOf = [&](const std::wstring& sPath, const std::wstring& sName)
    {
        for (const auto& [sVariable, sType] : seen.types[sPath])
            if (sVariable == sName)
                return sType;
        return std::wstring(L"(none)");
    };
    EXPECT_EQ(TypeOf(sA, L"user"), L"JUser");
    EXPECT_EQ(TypeOf(sA, L"db"), L"JDatabase");
    EXPECT_EQ(TypeOf(sA, L"other"), L"") << "a method the table does not list";
    EXPECT_EQ(TypeOf(sA, L"x"), L"") << "no class before \"::\"";
    EXPECT_EQ(TypeOf(sB, L"doc"), L"JDocument") << "a block of a template";
    for (const std::wstring& sPath : {sA, sB})
        EXPECT_EQ(seen.slots[sPath], slotsBefore[sPath]) << Win::ToUtf8(sPath);
}

// A template of random constructs: calls with nested calls and arrays, includes, echoes, method
// and static calls, a call left open at "?>", markup; n of them.
std::string RandomTemplate(std::mt19937& random, std::size_t n)
{
    static const char* const kParts[] = {
        "<?php foo($a, bar(1, [2, 3]), 'x'); ?>\n",
        "<?php include 'parts/a.php'; ?>\n",
        "<div class=\"c\"><?php echo $this->baseurl; ?></div>\n",
        "<?php echo $this->params->get('logo'); ?>\n",
        "<?php echo JHTML::_('image', 'a.png', array('w' => 1)); ?>\n",
        "<?php $this->loadTemplate('head', $x); ?>\n",
        "<?php echo 'Hello'; ?>\n",
        "<?php unfinished(1, ?>\n",
        "<p><?php f(g(h(i(1)), 2), function () { return [1, (2)]; }); ?></p>\n",
        "<?php require_once dirname(__FILE__) . '/b.php'; ?>\n",
    };
    std::string sText = "<html><body>\n";
    for (std::size_t i = 0; i < n; ++i)
        sText += kParts[random() % std::size(kParts)];
    return sText + "</body></html>\n";
}

// Nothing of a file's passes reaches the next file its worker parses: every file parsed after
// others on one worker stores the blocks it stores parsed alone in a run of its own. Seeded
// sequences of templates of a few constructs to thousands (whose calls' texts outgrow the room
// reserved for them).
TEST(VellumCorpus, AFileParsedAfterOthersOnItsWorkerStoresWhatItStoresParsedAlone)
{
    const auto pFuncTypes = FuncTypes();
    for (const unsigned nSeed : {1u, 2u, 3u})
    {
        std::mt19937 random(nSeed);
        const QM::Testing::CTempFolder folder("qm_vellum_room");
        std::vector<std::pair<std::string, std::string>> aFiles;
        for (int i = 0; i < 14; ++i)
        {
            const std::size_t nConstructs = random() % 5 == 0 ? 2000 + random() % 3000 : 1 + random() % 60;
            aFiles.emplace_back("t" + std::to_string(i) + ".php", RandomTemplate(random, nConstructs));
            folder.Write(aFiles.back().first, aFiles.back().second);
        }
        // One worker: each file's pass follows the last one's on the same thread.
        auto pBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
        auto pStatements = std::make_shared<Vellum::CVellumJDocKeeper>();
        std::mutex lock;
        std::vector<SAttached> aAttached;
        ParseFolder(
            folder.Path(),
            [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
            {
                Vellum::STemplateConsumers consumers =
                    Vellum::AttachTemplateConsumers(document, pRegions, pFuncTypes, pBlocks, pStatements);
                std::lock_guard guard(lock);
                aAttached.push_back(SAttached{document.GetPathName(), std::move(consumers)});
            },
            1);
        ASSERT_EQ(aAttached.size(), aFiles.size()) << "seed " << nSeed;
        std::size_t nMostCalls = 0;
        for (const auto& [sName, sText] : aFiles)
        {
            // The same text alone in a run of its own.
            const QM::Testing::CTempFolder alone("qm_vellum_alone");
            alone.Write(sName, sText);
            auto pAloneBlocks = std::make_shared<Vellum::CVellumPhpBlocksKeeper>();
            Vellum::STemplateConsumers aloneConsumers;
            ParseFolder(
                alone.Path(),
                [&](QM::SyntaxParser::ISynxDocument& document, QM::SyntaxParser::CDefRegions* pRegions)
                {
                    aloneConsumers = Vellum::AttachTemplateConsumers(document, pRegions, pFuncTypes, pAloneBlocks,
                                                                     std::make_shared<Vellum::CVellumJDocKeeper>());
                },
                1);
            const std::vector<Vellum::SPhpBlock> aAlone = pAloneBlocks->GetBlocks(alone.W() + L"/" + Win::FromUtf8(sName));
            const std::vector<Vellum::SPhpBlock> aAfter = pBlocks->GetBlocks(folder.W() + L"/" + Win::FromUtf8(sName));
            std::size_t nCalls = 0;
            for (const Vellum::SPhpBlock& block : aAlone)
                for (const Vellum::SPhpBlockItem& item : block.m_items)
                    nCalls += item.m_kind == Vellum::SPhpBlockItem::FunctionCall;
            nMostCalls = std::max(nMostCalls, nCalls);
            EXPECT_FALSE(aAlone.empty()) << sName;
            EXPECT_TRUE(aAfter == aAlone) << "seed " << nSeed << ", " << sName << ": " << aAfter.size() << " blocks after "
                                          << "others, " << aAlone.size() << " alone";
        }
        EXPECT_GT(nMostCalls, 1000u) << "seed " << nSeed << ": a file of a thousand calls and more";
    }
}

} // namespace
