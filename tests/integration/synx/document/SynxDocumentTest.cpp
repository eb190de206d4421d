// The parser document over a real host document: the program's own application, document and
// view, the toy language lexing the document's buffer through the reader the factories use.
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ICodeFormater.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocumentFactory.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/SynxStructures/CodeArea.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/View/QuillmereView.h"
#include "Synx/Components/BaseParserConstructor.h"
#include "tests/integration/synx/document/LanguageParserStandIn.h"
#include "Synx/Parser/tests/ParserKit.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace QM::SyntaxParser;
using QM::SyntaxParser::Testing::CLanguageParser;
using QM::SyntaxParser::Testing::CLogConsumer;
using QM::SyntaxParser::Testing::CToyParser;

namespace
{

// A component that notes when it is released.
class CNoted : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    CNoted(std::wstring sName, std::vector<std::wstring>* pLog) : m_sName(std::move(sName)), m_pLog(pLog) {}
    ~CNoted() override { m_pLog->push_back(m_sName); }
    void InitComponent(ISynxDocument*) override { ++m_nInits; }
    std::wstring GetComponentName() override { return m_sName; }

    std::wstring m_sName;
    std::vector<std::wstring>* m_pLog;
    int m_nInits = 0;
};

class SynxDocumentTest : public DocTest::CDocFixture
{
protected:
    // Opens the text, binds a parser document to it as a factory does and starts its timer.
    void OpenBound(const std::string& sText)
    {
        m_pHost = Open(L"page.toy", sText);
        ASSERT_NE(m_pHost, nullptr);
        m_pDoc = std::make_shared<CSynxDocument>(&DocTest::Host());
        CBaseParserConstructor constructor;
        auto pReader = constructor.CreateReader(m_pHost);
        m_pParser = std::make_shared<CParserBase>(pReader, new CToyParser(false));
        m_pParser->AddLiveConsumer(&m_consumer);
        m_pParser->AddEndConsumer(&m_ender);
        m_pDoc->AddComponent(pReader);
        m_pDoc->AddComponent(m_pParser);
        m_pDoc->Attach(m_pHost);
        m_pDoc->InitComponents();
        m_pDoc->SetParseDelay(200);
        m_pDoc->StartTimer();
    }

    QM::Editor::IController* Controller() { return m_pHost->GetController(); }
    // The regions the parser keeps now, against those of a fresh full parse of the same text.
    void ExpectStoreMatchesFullParse()
    {
        CLogConsumer kept;
        m_pParser->ReplayCache(&kept);
        Testing::SToyDocument fresh(DocTest::TextOf(m_pHost));
        CLogConsumer full;
        fresh.parser.AddLiveConsumer(&full);
        fresh.parser.Parse(true);
        EXPECT_EQ(kept.Seen(), full.Seen()) << "text: " << testing::PrintToString(DocTest::TextOf(m_pHost));
    }

    CQuillmereDoc* m_pHost = nullptr;
    std::shared_ptr<CSynxDocument> m_pDoc;
    std::shared_ptr<CParserBase> m_pParser;
    CLogConsumer m_consumer;
    CLogConsumer m_ender{true, L"ender"};
};

TEST_F(SynxDocumentTest, ParsesFullyOnFirstTickThenForwardsEditsAndReparsesAfterUndo)
{
    OpenBound("a = \"s\";\n# note\nb < c >\n");
    // Nothing is lexed inside the open; the first tick is a full parse.
    EXPECT_TRUE(m_consumer.TakeLog().empty());
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !m_consumer.Seen().empty(); }));
    EXPECT_EQ(m_consumer.m_nLastMode, SChangedRange::Full);
    EXPECT_FALSE(m_pDoc->IsFullParsePending());
    EXPECT_EQ(m_pDoc->GetPeriod(), 200u);
    m_consumer.TakeLog();

    // Typing reaches the parser at once, edit by edit, with no timer.
    CQuillmereView* pView = DocTest::ViewOf(m_pHost);
    DocTest::Type(pView, "x\"q");
    EXPECT_EQ(m_consumer.m_nLastMode, SChangedRange::Inserted);
    EXPECT_EQ(m_consumer.TakeLog(),
              (std::vector<std::wstring>{L"begin", L"end", L"begin", L"end", L"begin", L"end"}));
    ExpectStoreMatchesFullParse();

    // A deletion is forwarded with the range and text it had before it went.
    QTest::keyClick(pView->GetWidget(), Qt::Key_Delete);
    EXPECT_EQ(m_consumer.m_nLastMode, SChangedRange::Deleted);
    ExpectStoreMatchesFullParse();

    // Undo brackets its edits; the re-parse follows the delay after the last step.
    m_consumer.TakeLog();
    QM::Editor::IUndoRedo* pUndo = Controller()->GetUndoRedo();
    QM::Editor::IViewEdit* pEdit = m_pHost->GetActiveView()->GetViewEdit();
    pUndo->Undo(pEdit);
    pUndo->Undo(pEdit);
    // The steps' edits are lexed within their brackets; no full parse follows them at once.
    EXPECT_NE(m_consumer.m_nLastMode, SChangedRange::Full);
    m_ender.TakeLog();
    // The timer parse after the steps re-delivers the kept regions to the end consumers, once.
    EXPECT_TRUE(DocTest::PumpUntil([&] { return !m_ender.TakeLog().empty(); }, 10000))
        << "no parse after the delay";
    EXPECT_FALSE(m_pDoc->IsFullParsePending());
    ExpectStoreMatchesFullParse();
    m_consumer.TakeLog();
    DocTest::Pump(500);
    EXPECT_TRUE(m_ender.TakeLog().empty());
    EXPECT_TRUE(m_consumer.TakeLog().empty());
}

TEST_F(SynxDocumentTest, TextResetParsesFullyAtOnceAndDropsThePendingTick)
{
    OpenBound("a;\n");
    ASSERT_TRUE(DocTest::PumpUntil([&] { return !m_consumer.Seen().empty(); }));
    m_consumer.TakeLog();
    int nParsed = 0;
    m_pDoc->sigParsed.connect([&](ISynxDocument*) { ++nParsed; });
    Controller()->SetText(L"<b> # c\nd;\n");
    EXPECT_EQ(m_consumer.m_nLastMode, SChangedRange::Full);
    EXPECT_EQ(nParsed, 1);
    ExpectStoreMatchesFullParse();
}

TEST_F(SynxDocumentTest, AttachTwiceFailsAndHostClosingDetachesInOrder)
{
    OpenBound("a;\n");
    EXPECT_THROW(m_pDoc->Attach(m_pHost), QM::Base::CCriticalError);
    EXPECT_EQ(m_pDoc->GetDocument(), m_pHost);
    EXPECT_EQ(m_pDoc->GetFileName(), File(L"page.toy"));

    std::vector<std::wstring> aOrder;
    m_pDoc->sigHostClosing.connect(
        [&](QM::SDK::IDocument* p) {
            aOrder.push_back(p == m_pHost && m_pDoc->GetDocument() ? L"host closing, attached"
                                                                   : L"host closing");
        });
    m_pDoc->sigClosing.connect(
        [&](ISynxDocument*) { aOrder.push_back(m_pDoc->GetDocument() ? L"closing, attached" : L"closing"); });
    for (Win::POSITION pos = DocTest::Host().GetFirstDocTemplatePosition(); pos;)
        if (QM::SDK::IDocTemplate* pTemplate = DocTest::Host().GetNextDocTemplate(pos))
            pTemplate->CloseAllDocuments(false);
    EXPECT_EQ(aOrder, (std::vector<std::wstring>{L"host closing, attached", L"closing"}));
    EXPECT_TRUE(m_pDoc->GetComponents(L"IReader").empty());
    EXPECT_EQ(m_pDoc->GetComponents(L"IParser").size(), 1u);
    EXPECT_TRUE(m_pDoc->GetFileName().empty());
}

// Equips a host's document as OpenBound does: the reader and the toy parser.
class CToyFactory : public ISynxDocumentFactory
{
public:
    bool SetupFileDocument(std::shared_ptr<ISynxDocument>, const std::wstring&, std::shared_ptr<IReader>,
                           ICodeStructureTrees*) override
    {
        return false;
    }
    bool SetupDocument(std::shared_ptr<ISynxDocument> pDocument, QM::SDK::IDocument* pHost, bool) override
    {
        auto* pStandard = dynamic_cast<QM::SDK::IStandartDocument*>(pHost);
        if (!pStandard)
            return false;
        CBaseParserConstructor constructor;
        auto pReader = constructor.CreateReader(pStandard);
        pDocument->AddComponent(pReader);
        pDocument->AddComponent(std::make_shared<CParserBase>(pReader, new CToyParser(false)));
        return true;
    }
    bool SetupLanguageDocument(std::shared_ptr<ISynxDocument>, std::shared_ptr<IReader>, const std::wstring&) override
    {
        return false;
    }
    bool SetupReaderDocument(std::shared_ptr<ISynxDocument>, std::shared_ptr<IReader>, const std::wstring&,
                             bool) override
    {
        return false;
    }
    void OnFileDocumentOpened(std::shared_ptr<ISynxDocument>, const std::wstring&, std::shared_ptr<IReader>) override {}
    void OnDocumentOpened(std::shared_ptr<ISynxDocument>, QM::SDK::IDocument*) override {}
    std::wstring GetFactoryName() override { return L"ToySynxDocFactory"; }
};

// The manager lists each document by its host until the document closes, however it closes:
// its host closing (which detaches the document before it tells of its close), or the manager
// closing it. Rounds of hosts opened and closed in both ways, some open at once, leave no host
// listed (an entry left holds the closed document's block through its weak reference) and no
// document, and every closed document gone.
TEST_F(SynxDocumentTest, ClosedDocumentsLeaveTheManagersListsWhicheverWayTheyClose)
{
    CSynxDocumentManager manager(nullptr);
    auto pFactory = std::make_shared<CToyFactory>();
    std::vector<std::weak_ptr<ISynxDocument>> aClosed;
    for (int nRound = 0; nRound < 6; ++nRound)
    {
        SCOPED_TRACE(nRound);
        std::vector<CQuillmereDoc*> aHosts;
        for (int i = 0; i < 3; ++i)
        {
            CQuillmereDoc* pHost = Open(L"page" + std::to_wstring(nRound) + L"_" + std::to_wstring(i) + L".toy", "a;\n");
            ASSERT_NE(pHost, nullptr);
            manager.OpenDocumentWith(pHost, pFactory);
            std::shared_ptr<ISynxDocument> pDocument = manager.GetDocument(pHost);
            ASSERT_NE(pDocument, nullptr);
            EXPECT_EQ(pDocument->GetDocument(), pHost);
            aClosed.push_back(pDocument);
            aHosts.push_back(pHost);
        }
        EXPECT_EQ(manager.ListedHosts(), 3u);
        EXPECT_EQ(manager.GetOpenDocuments().size(), 3u);
        // One closed by the manager, the others by their hosts.
        manager.CloseDocument(aHosts[nRound % 3]);
        EXPECT_EQ(manager.ListedHosts(), 2u);
        for (int i = 0; i < 3; ++i)
            if (i != nRound % 3)
            {
                aHosts[std::size_t(i)]->SetModifiedFlag(false);
                aHosts[std::size_t(i)]->OnCloseDocument();
            }
        for (int i = 0; i < 3; ++i)
            if (i == nRound % 3)
            {
                aHosts[std::size_t(i)]->SetModifiedFlag(false);
                aHosts[std::size_t(i)]->OnCloseDocument();
            }
        DocTest::Pump(20);
        EXPECT_EQ(manager.ListedHosts(), 0u);
        EXPECT_TRUE(manager.GetOpenDocuments().empty());
    }
    for (const std::weak_ptr<ISynxDocument>& pWeak : aClosed)
        EXPECT_TRUE(pWeak.expired());
}

TEST(SynxDocumentAlone, CloseReleasesLastAddedFirstAndInitAddsNothingTwice)
{
    std::vector<std::wstring> aReleased;
    auto pDoc = std::make_shared<CSynxDocument>(L"/tmp/none.php", nullptr);
    auto pA = std::make_shared<CNoted>(L"A", &aReleased);
    auto pB = std::make_shared<CNoted>(L"B", &aReleased);
    pDoc->AddComponent(pA);
    pDoc->AddComponent(pB);
    pDoc->AddComponent(std::make_shared<CNoted>(L"A", &aReleased));
    pDoc->InitComponents();
    EXPECT_EQ(pA->m_nInits, 1);
    EXPECT_EQ(pDoc->GetComponents(L"A").size(), 2u);
    EXPECT_EQ(pDoc->GetComponent(L"A"), pA);
    EXPECT_THROW(pDoc->GetComponent(L"IParser"), QM::Base::CCriticalError);
    // Edits or ticks without a parser are logged, not thrown at the timer loop.
    EXPECT_NO_THROW(pDoc->OnTimer());
    pA.reset();
    pB.reset();
    std::vector<QM::SDK::IDocument*> aHosts;
    pDoc->sigHostClosing.connect([&](QM::SDK::IDocument* p) { aHosts.push_back(p); });
    pDoc->Close();
    EXPECT_EQ(aHosts, (std::vector<QM::SDK::IDocument*>{nullptr}));
    EXPECT_EQ(aReleased, (std::vector<std::wstring>{L"A", L"B", L"A"}));
}

// A component that, as it goes, notes which components of the document it can still find.
class CLooking : public QM::SDK::IComponent1<ISynxDocument>
{
public:
    CLooking(std::wstring sName, ISynxDocument* pDoc, std::vector<std::wstring>* pLog)
        : m_sName(std::move(sName)), m_pDoc(pDoc), m_pLog(pLog)
    {
    }
    ~CLooking() override
    {
        std::wstring sSeen = m_sName + L":";
        for (const wchar_t* szName : {L"A", L"B", L"C"})
            sSeen += std::to_wstring(m_pDoc->GetComponents(szName).size());
        m_pLog->push_back(sSeen);
    }
    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return m_sName; }

private:
    std::wstring m_sName;
    ISynxDocument* m_pDoc;
    std::vector<std::wstring>* m_pLog;
};

// Adds, removals and look-ups in a seeded random order, null components among them, against a
// list of names and components: every answer is the model's, in the order of adding.
TEST(SynxDocumentAlone, TheComponentsFollowAListThroughRandomAddsRemovalsAndLookUps)
{
    const wchar_t* const aNames[] = {L"IParser", L"IReader", L"ISemanticParserBase", L"X", L""};
    for (unsigned nSeed = 1; nSeed <= 20; ++nSeed)
    {
        SCOPED_TRACE(nSeed);
        std::mt19937 random(nSeed);
        std::vector<std::wstring> aReleased;
        CSynxDocument doc(L"/tmp/none.php", nullptr);
        // The model: each component with its name, null ones named "".
        std::vector<std::pair<std::wstring, std::shared_ptr<CNoted>>> model;
        const auto pick = [&] { return std::wstring(aNames[random() % std::size(aNames)]); };
        for (int nStep = 0; nStep < 300; ++nStep)
        {
            const std::wstring sName = pick();
            switch (random() % 6)
            {
            case 0:
            case 1:
            {
                auto p = random() % 8 == 0 ? nullptr : std::make_shared<CNoted>(sName, &aReleased);
                doc.AddComponent(p);
                model.emplace_back(p ? sName : std::wstring(), p);
                break;
            }
            case 2:
            {
                doc.RemoveComponent(sName);
                const auto it = std::find_if(model.begin(), model.end(),
                                             [&](const auto& m) { return m.second && m.first == sName; });
                if (it != model.end())
                    model.erase(it);
                break;
            }
            case 3:
            {
                const auto it = std::find_if(model.begin(), model.end(),
                                             [&](const auto& m) { return m.second && m.first == sName; });
                if (it == model.end())
                    EXPECT_THROW(doc.GetComponent(sName), QM::Base::CCriticalError);
                else
                    EXPECT_EQ(doc.GetComponent(sName), it->second);
                break;
            }
            case 4:
            {
                std::vector<CSynxDocument::ComponentPtr> expected;
                for (const auto& [sHeld, p] : model)
                    if (p && sHeld == sName)
                        expected.push_back(p);
                EXPECT_EQ(doc.GetComponents(sName), expected);
                break;
            }
            default:
            {
                std::vector<CSynxDocument::ComponentPtr> expected;
                for (const auto& m : model)
                    expected.push_back(m.second);
                EXPECT_EQ(doc.GetAllComponents(), expected);
                EXPECT_EQ(doc.GetComponentCount(), model.size());
                break;
            }
            }
        }
        // Close lets the reader go as it detaches, then the rest from the last added; each went
        // when it left the list.
        std::vector<std::wstring> aExpected;
        const auto reader = std::find_if(model.begin(), model.end(),
                                         [&](const auto& m) { return m.second && m.first == L"IReader"; });
        if (reader != model.end())
        {
            aExpected.push_back(L"IReader");
            model.erase(reader);
        }
        for (auto it = model.rbegin(); it != model.rend(); ++it)
            if (it->second)
                aExpected.push_back(it->first);
        const std::size_t nBefore = aReleased.size();
        model.clear();
        doc.Close();
        EXPECT_EQ(std::vector<std::wstring>(aReleased.begin() + std::ptrdiff_t(nBefore), aReleased.end()), aExpected);
        EXPECT_EQ(doc.GetComponentCount(), 0u);
    }
}

// A component going (closed, removed, or with the document) finds the others still there and
// itself gone; the document lets them go from the first added, Close from the last.
TEST(SynxDocumentAlone, AComponentGoingFindsTheOthersAndNotItself)
{
    std::vector<std::wstring> aSeen;
    {
        auto pDoc = std::make_shared<CSynxDocument>(L"/tmp/none.php", nullptr);
        for (const wchar_t* szName : {L"A", L"B", L"C"})
            pDoc->AddComponent(std::make_shared<CLooking>(szName, pDoc.get(), &aSeen));
        pDoc->RemoveComponent(L"B");
        EXPECT_EQ(aSeen, (std::vector<std::wstring>{L"B:101"}));
        pDoc->AddComponent(std::make_shared<CLooking>(L"B", pDoc.get(), &aSeen));
        aSeen.clear();
    }
    EXPECT_EQ(aSeen, (std::vector<std::wstring>{L"A:011", L"C:010", L"B:000"}));
    aSeen.clear();
    auto pDoc = std::make_shared<CSynxDocument>(L"/tmp/none.php", nullptr);
    for (const wchar_t* szName : {L"A", L"B", L"C"})
        pDoc->AddComponent(std::make_shared<CLooking>(szName, pDoc.get(), &aSeen));
    pDoc->Close();
    EXPECT_EQ(aSeen, (std::vector<std::wstring>{L"C:110", L"B:100", L"A:000"}));
}

TEST(SynxDocumentAlone, SemanticParsersAreFoundByLanguageAndPositionAndTheEmptyOneIsAddedOnce)
{
    CSynxDocument doc(L"/tmp/none.php", nullptr);
    doc.InitComponents();
    doc.InitComponents();
    ASSERT_EQ(doc.GetSemanticParsers().size(), 1u);
    EXPECT_EQ(doc.GetSemanticParser(L"empty")->GetComponentName(), L"ISemanticParserBase");
    EXPECT_EQ(doc.GetSemanticParser(L"empty")->GetSemanticTree()->size(), 0u);

    // In the order added; the first of a language answers; a language without one fails.
    auto pPhp = std::make_shared<CLanguageParser>(L"PHP");
    auto pCss = std::make_shared<CLanguageParser>(L"CSS");
    auto pPhp2 = std::make_shared<CLanguageParser>(L"PHP");
    doc.AddComponent(pPhp);
    doc.AddComponent(pCss);
    doc.AddComponent(pPhp2);
    std::vector<std::wstring> aLanguages;
    for (const auto& p : doc.GetSemanticParsers())
        aLanguages.push_back(p->GetLanguage());
    EXPECT_EQ(aLanguages, (std::vector<std::wstring>{L"empty", L"PHP", L"CSS", L"PHP"}));
    EXPECT_EQ(doc.GetSemanticParser(L"PHP"), pPhp);
    EXPECT_EQ(doc.GetSemanticParser(L"CSS"), pCss);
    try
    {
        doc.GetSemanticParser(L"php");
        ADD_FAILURE() << "no parser of the language";
    }
    catch (const QM::Base::CCriticalError& e)
    {
        EXPECT_NE(e.GetMessage().find(L"Can't find Synx"), std::wstring::npos);
    }

    // By position: the language whose code area the keeper holds there.
    ISynxStructuresKeeper* pKeeper = doc.GetStructuresKeeper();
    pKeeper->AddLanguage(L"CSS");
    CCodeArea area;
    area.AddRange(0, 2, 10, 4);
    pKeeper->SetCodeArea(L"CSS", area);
    EXPECT_EQ(doc.GetSemanticParserAt(QM::Base::CTextPoint(3, 3)), pCss);
    EXPECT_THROW(doc.GetSemanticParserAt(QM::Base::CTextPoint(0, 0)), QM::Base::CCriticalError);

    // Without an active edit view the formatter has nothing to format: the whole-text format
    // ends quietly, the range format (whose caller holds a selection) says so.
    ASSERT_NE(doc.GetCodeFormater(), nullptr);
    EXPECT_NO_THROW(doc.GetCodeFormater()->Format(0));
    EXPECT_THROW(doc.GetCodeFormater()->FormatRange(0, 0, 0, 0, 0), QM::SDK::CNoSuchActiveViewEditException);
}

TEST(SemanticParserBase, TakesPartInFullPassesAndInPartialOnesOnlyForLongerEditsWhereItNeedsThem)
{
    struct SCase
    {
        int nMode;
        std::wstring sText;
        bool bAccepted;
    };
    const SCase aCases[] = {
        {SChangedRange::Full, L"", true},
        {SChangedRange::Inserted, L"ab", true},
        {SChangedRange::Deleted, L"a\n", true},
        {SChangedRange::Inserted, L"a", false},
    };
    for (const SCase& c : aCases)
    {
        CLanguageParser parser(L"PHP");
        SChangedRange change;
        change.m_nMode = c.nMode;
        change.m_sText = c.sText;
        EXPECT_EQ(parser.OnParseBegin(change, nullptr), c.bAccepted) << c.nMode << " " << c.sText.size();
    }
    CEmptySemanticParser empty;
    EXPECT_FALSE(empty.OnParseBegin(SChangedRange{}, nullptr));
    EXPECT_EQ(empty.GetNeededStart(), QM::Base::CTextPoint(-1, -1));
}

} // namespace
