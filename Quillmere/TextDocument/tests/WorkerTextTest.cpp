// The text the background semantic run reads, in the program's own document and view: keys
// typed into the real window, pastes of several lines, deletions over line ends and caret moves
// in a seeded order, the event loop turning between them as it does for a user, and every run
// the parser starts reads exactly the document's text of the version it was started for.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Interface/SyntaxParser/ISynxStructuresKeeper.h"
#include "Lib/SynxBase/SharedText.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/Gui/App.h"

#include <QTest>
#include <QWidget>

#include <map>
#include <mutex>
#include <functional>
#include <random>

using namespace DocTest;
using namespace QM::SyntaxParser;

namespace
{

// Texts are kept as digests: a step's whole text for each of hundreds of versions would take
// hundreds of megabytes.
std::size_t Digest(const std::wstring& sText)
{
    return std::hash<std::wstring>()(sText) ^ sText.size();
}

// A background consumer that notes, on the worker, each run's version and the text it reads.
class CRunRecorder : public IStateRegionHandler
{
public:
    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override
    {
        const std::size_t nText = Digest(pReader ? pReader->GetText() : std::wstring());
        const std::lock_guard lock(m_mutex);
        m_aRuns.emplace_back(range.m_nTextVersion, nText);
        // Nothing more to hear: the run's regions are not this consumer's business.
        return false;
    }
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion&) override { return true; }
    std::wstring GetHandlerName() override { return L"run recorder"; }

    std::vector<std::pair<TTextVersion, std::size_t>> Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_aRuns, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<TTextVersion, std::size_t>> m_aRuns;
};

std::string PhpLines(int nLines)
{
    std::string s = "<?php\n";
    for (int i = 0; i < nLines; ++i)
        s += i % 5 == 0 ? "function f" + std::to_string(i) + "($a) {\n" : i % 5 == 4 ? "}\n"
                                                                                    : "    $x = 'caf\xc3\xa9' . $a;\n";
    return s;
}

// The document's parser document and its parser; none where either is missing.
std::pair<std::shared_ptr<ISynxDocument>, std::shared_ptr<IParser>> ParserOf(CQuillmereDoc* pDoc)
{
    auto* pComponent = dynamic_cast<IParserComponent*>(Host().GetComponents(L"IParserComponent").front().get());
    std::shared_ptr<ISynxDocument> pSynx = pComponent ? pComponent->GetSynxDocManager()->GetDocument(pDoc) : nullptr;
    auto pParser = pSynx ? std::dynamic_pointer_cast<IParser>(pSynx->GetComponent(L"IParser")) : nullptr;
    return {std::move(pSynx), std::move(pParser)};
}

} // namespace

class WorkerTextTest : public CDocFixture
{
protected:
    // Opens a PHP file of so many lines and makes seeded edits in it, the loop turning between
    // some of them; every background run must have read the text of its version.
    void RunSeededEdits(int nLines, bool bSettleFirst, unsigned nSeed);
};

// Two files: one whose first run has started before the edits, and one large enough that the
// first run's copy of its text is made in slices over several turns, the edits coming between
// them from the moment it opens.
TEST_F(WorkerTextTest, EveryBackgroundRunReadsTheTextOfTheVersionItWasStartedFor)
{
    const struct
    {
        int nLines;
        bool bSettleFirst;
        unsigned nSeed;
    } aCases[] = {{20000, true, 62}, {60000, false, 131}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nLines << " lines");
        RunSeededEdits(c.nLines, c.bSettleFirst, c.nSeed);
        if (HasFatalFailure())
            return;
    }
}

void WorkerTextTest::RunSeededEdits(int nLines, bool bSettleFirst, unsigned nSeed)
{
    const std::string text = PhpLines(nLines);
    // A file this long makes the program ask whether to go on.
    if (text.size() > 1000u * 1000)
        m_responder.Push(Win::IDYES);
    CQuillmereDoc* pDoc = Open(L"worker" + std::to_wstring(nLines) + L".php", text);
    ASSERT_NE(pDoc, nullptr);
    CQuillmereView* pView = ViewOf(pDoc);
    pView->Activate(true);
    const auto [pSynx, pParser] = ParserOf(pDoc);
    ASSERT_NE(pParser, nullptr);
    ISynxStructuresKeeper* pKeeper = pSynx->GetStructuresKeeper();
    ASSERT_NE(pKeeper, nullptr);
    QM::Editor::IDocBuffer* pBuffer = pDoc->GetController()->GetDocBuffer();
    if (bSettleFirst)
        Pump(200);

    CRunRecorder recorder;
    pParser->AddBackgroundConsumer(&recorder);
    std::map<TTextVersion, std::size_t> texts;
    texts[pKeeper->GetTextVersion()] = Digest(TextOf(pDoc));
    std::mt19937 random(nSeed);
    auto Pick = [&](int nLow, int nHigh) { return std::uniform_int_distribution<int>(nLow, nHigh)(random); };
    QWidget* pWidget = pView->GetWidget();
    std::vector<std::pair<TTextVersion, std::size_t>> aRuns;
    // Three hundred steps at least, and on a slow machine (where each run takes longer) more,
    // until a few runs have come and gone while the text changed.
    for (int nStep = 0; nStep < 300 || (aRuns.size() < 3 && nStep < 3000); ++nStep)
    {
        const int nKind = Pick(0, 19);
        if (nKind == 0)
            PutCaret(pDoc, 0, Pick(0, pBuffer->GetLinesCount() - 1));
        else if (nKind == 1)
        {
            QM::Editor::CTextIterator at = pBuffer->Begin();
            at.SetPos(0, Pick(0, pBuffer->GetLinesCount() - 1));
            pBuffer->InsertText(at, L"if ($b) {\n\techo \"\u20ac\";\r\n}\n");
        }
        else if (nKind == 2)
        {
            const int y = Pick(0, pBuffer->GetLinesCount() - 3);
            QM::Editor::CTextIterator from = pBuffer->Begin();
            QM::Editor::CTextIterator to = pBuffer->Begin();
            from.SetPos(0, y);
            to.SetPos(0, y + 2);
            pBuffer->DeleteText(from, to);
        }
        else if (nKind < 5)
            QTest::keyClick(pWidget, nKind == 3 ? Qt::Key_Return : Qt::Key_Delete);
        else if (nKind < 9)
            QTest::keyClick(pWidget, Qt::Key_Backspace);
        else
            QTest::keyClicks(pWidget, QString(QChar(u'a' + Pick(0, 25))));
        texts[pKeeper->GetTextVersion()] = Digest(TextOf(pDoc));
        // The loop turns now and then, as between a user's keys: runs start, end and start again
        // while the text goes on changing.
        if (Pick(0, 2) == 0)
        {
            // Now and then the typing pauses for longer than a large file's rerun waits for.
            Win::CApp::PumpMessages(Pick(0, 14) == 0 ? 300 : 0);
            for (auto& run : recorder.Take())
                aRuns.push_back(std::move(run));
        }
    }
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            for (auto& run : recorder.Take())
                aRuns.push_back(std::move(run));
            return !aRuns.empty() && aRuns.back().first == pKeeper->GetTextVersion();
        },
        60000))
        << "no run read the last text";
    pParser->StopBackground();
    pParser->RemoveBackgroundConsumer(&recorder);
    RecordProperty("Runs" + std::to_string(nLines), static_cast<int>(aRuns.size()));
    EXPECT_GE(aRuns.size(), 3u);
    for (const auto& [nVersion, nText] : aRuns)
    {
        const auto it = texts.find(nVersion);
        ASSERT_NE(it, texts.end()) << "a run of a version no step left: " << nVersion;
        EXPECT_EQ(nText, it->second) << "the run of version " << nVersion << " read another text";
    }
    pDoc->SetModifiedFlag(false);
}

// What the document's reader keeps for the runs after the first: a file of any size keeps its copy
// of the text while keys come, following every key, and lets it go once it rests after a run. The
// next run copies it again: a large file in slices, turns of the loop with keys between them.
// Either way each run, the first and those after typed keys, reads the document's text of its
// version.
TEST_F(WorkerTextTest, EveryFileLetsGoOfItsTextCopyOnceItRestsAfterARun)
{
    // One copied in one turn, two copied in several slices.
    for (const int nLines : {8000, 40000, 100000})
    {
        SCOPED_TRACE(testing::Message() << nLines << " lines");
        const std::string text = PhpLines(nLines);
        if (text.size() > 1000u * 1000)
            m_responder.Push(Win::IDYES);
        CQuillmereDoc* pDoc = Open(L"kept" + std::to_wstring(nLines) + L".php", text);
        ASSERT_NE(pDoc, nullptr);
        CQuillmereView* pView = ViewOf(pDoc);
        pView->Activate(true);
        ASSERT_TRUE(WaitUntilColoured(pDoc));
        const auto [pSynx, pParser] = ParserOf(pDoc);
        ASSERT_NE(pParser, nullptr);
        auto* pSource = dynamic_cast<ITextSnapshotSource*>(pParser->GetReader().get());
        ASSERT_NE(pSource, nullptr);
        ISynxStructuresKeeper* pKeeper = pSynx->GetStructuresKeeper();
        ASSERT_NE(pKeeper, nullptr);

        CRunRecorder recorder;
        pParser->AddBackgroundConsumer(&recorder);
        for (int nRound = 0; nRound < 3; ++nRound)
        {
            SCOPED_TRACE(testing::Message() << "round " << nRound);
            PutCaret(pDoc, 4, 1 + nRound * 7);
            // After the first round the copy was let go: the loop turns between the keys, so
            // that a large file's slices of the new copy come between them.
            for (const QChar ch : QStringLiteral("$k = 1; // typed"))
            {
                QTest::keyClicks(pView->GetWidget(), QString(ch));
                if (nRound > 0)
                    Win::CApp::PumpMessages(0);
            }
            QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
            const TTextVersion nVersion = pKeeper->GetTextVersion();
            const std::wstring sText = TextOf(pDoc);
            std::vector<std::pair<TTextVersion, std::size_t>> aRuns;
            ASSERT_TRUE(PumpUntil(
                [&]
                {
                    for (auto& run : recorder.Take())
                        aRuns.push_back(std::move(run));
                    return !aRuns.empty() && aRuns.back().first == nVersion;
                },
                60000))
                << "no run read the typed text";
            EXPECT_EQ(aRuns.back().second, Digest(sText));
            // Just after a run, as while keys come, the copy follows the text.
            EXPECT_EQ(pSource->GetPreparedChars(), sText.size() + 1);
            EXPECT_TRUE(PumpUntil([&] { return pSource->GetPreparedChars() == 0; }, 20000))
                << "the copy outlived the rest after the run";
        }
        pParser->StopBackground();
        pParser->RemoveBackgroundConsumer(&recorder);
        pDoc->SetModifiedFlag(false);
        pDoc->OnCloseDocument();
    }
}
