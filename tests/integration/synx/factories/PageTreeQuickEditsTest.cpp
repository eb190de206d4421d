// The element tree of a page open in a real view, its HTML parser keeping attributes (as the
// inspector sets it): seeded style values written over the attribute's old one (a deletion and an
// insertion in one undo group, as a pane's edit writes them), some right after the other, some
// while the last one's pass runs, some during a wait of the user-interface thread, leave the tree
// a document that reads the final text whole stores.
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/testing/PumpUntil.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/Semantic/TreeDump.h"
#include "Win/Gui/BoundedWait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

using namespace FactoryKit;

namespace PageTreeQuickEdits
{

using QM::Base::CTextPoint;

// Two styled elements on one line and one on a line of its own, between a style block and a table.
const char* const kPage = "<!DOCTYPE html>\n"
                          "<html><head><style>p { margin: 0 }</style></head>\n"
                          "<body><div class=\"c\"><p id=\"a\" style=\"padding: 3px\">one</p><b id=\"b\" "
                          "style=\"color: red\">two</b></div>\n"
                          "<span id=\"c\" title=\"t\" style=\"margin: 1px\">three</span>\n"
                          "<table><tr><td>cell</td></tr></table>\n"
                          "</body></html>\n";

std::wstring StoredTree(ISynxDocument& document)
{
    CSemanticTree tree;
    document.GetStructuresKeeper()->GetSemanticTree(L"HTML", tree);
    return DumpSemanticTree(tree);
}

void KeepAttributes(ISynxDocument& document)
{
    document.GetSemanticParser(L"HTML")->SetXmlMode(true);
}

CTextPoint PointAt(const std::wstring& s, std::size_t nOffset)
{
    CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        pt = s[i] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
    return pt;
}

QM::Editor::CTextIterator At(QM::Editor::IViewEdit* pEdit, CTextPoint pt)
{
    QM::Editor::CTextIterator it = pEdit->GetDocBuffer()->Begin();
    it.SetPos(pt.x, pt.y);
    return it;
}

// The text from..to replaced by sText in one undo group.
void Replace(QM::Editor::IViewEdit* pEdit, CTextPoint from, CTextPoint to, const std::wstring& sText)
{
    QM::Editor::IURBase* pGroup = pEdit->CreateURBase();
    pGroup->Begin(pEdit, 1);
    QM::Editor::IViewBuffer* pView = pEdit->GetViewBuffer();
    pGroup->Add(pEdit->CreateURDelete(QM::Editor::SViewRange(*pView, QM::Editor::SDocRange(At(pEdit, from), At(pEdit, to)))));
    const QM::Editor::CTextIterator start = At(pEdit, from);
    pGroup->Add(pEdit->CreateURInsert(QM::Editor::SViewRange(*pView, QM::Editor::SDocRange(start, start)), sText, false));
    pGroup->End(true);
}

class PageTreeQuickEditsTest : public CFactoryFixture
{
protected:
    std::wstring WholeParse(const std::wstring& sText)
    {
        return CFactoryFixture::WholeParse(sText, L"/srv/whole.html", StoredTree, KeepAttributes);
    }
};

TEST_F(PageTreeQuickEditsTest, StyleValuesWrittenInQuickSuccessionLeaveTheTreeOfAWholeParse)
{
    CQuillmereDoc* pHost = Open(L"page.html", kPage);
    ASSERT_NE(pHost, nullptr);
    std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
    ASSERT_NE(pDocument, nullptr);
    KeepAttributes(*pDocument);
    ISynxStructuresKeeper& keeper = *pDocument->GetStructuresKeeper();
    auto pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser"));
    ASSERT_NE(pParser, nullptr);
    const auto caughtUp = [&]
    { return !pParser->IsBackgroundPending() && !keeper.GetStructures(L"HTML").AwaitsPass(); };
    pDocument->Parse(true);
    ASSERT_TRUE(DocTest::PumpUntil(caughtUp));
    ASSERT_EQ(StoredTree(*pDocument), WholeParse(DocTest::TextOf(pHost)));

    QM::Editor::IViewEdit* pEdit = DocTest::ViewEditOf(pHost);
    ASSERT_NE(pEdit, nullptr);
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nSeed = szSeed ? unsigned(std::strtoul(szSeed, nullptr, 10)) : 2243u;
    const int nRounds = std::getenv("QM_FUZZ_ROUNDS") ? std::atoi(std::getenv("QM_FUZZ_ROUNDS")) : 40;
    std::mt19937 random(nSeed);
    std::string sDigits = "3";
    for (int nRound = 0; nRound < nRounds; ++nRound)
    {
        std::string sWrites;
        for (int nWrites = 1 + int(random() % 3); nWrites > 0; --nWrites)
        {
            if (sDigits.size() > 1 && random() % 2)
                sDigits.pop_back();
            else if (sDigits.size() < 3)
                sDigits += char('1' + random() % 9);
            else
                sDigits.erase(sDigits.begin());
            const bool bEmpty = random() % 5 == 0;
            const std::wstring sText = DocTest::TextOf(pHost);
            const wchar_t* const aIds[] = {L"id=\"a\"", L"id=\"b\"", L"id=\"c\""};
            const std::size_t nEq = sText.find(L"style=", sText.find(aIds[random() % 3])) + 5;
            const std::size_t nEnd = sText.find(L'"', nEq + 2) + 1;
            const std::wstring sValue =
                L"=\"padding : " + (bEmpty ? std::wstring() : std::wstring(sDigits.begin(), sDigits.end())) + L"px; \"";
            Replace(pEdit, PointAt(sText, nEq), PointAt(sText, nEnd), sValue);
            sWrites += (bEmpty ? std::string("-") : sDigits);
            switch (random() % 4)
            {
            case 0:
                break;
            case 1:
                DocTest::Pump(int(random() % 40));
                break;
            case 2:
            {
                Win::CBoundedWait wait;
                wait.Wait(unsigned(random() % 60));
                break;
            }
            default:
                DocTest::PumpUntil([&] { return !pParser->IsBackgroundPending(); });
                break;
            }
            sWrites += " ";
        }
        SCOPED_TRACE("seed " + std::to_string(nSeed) + ", round " + std::to_string(nRound) + ": " + sWrites);
        ASSERT_TRUE(DocTest::PumpUntil(caughtUp));
        ASSERT_EQ(StoredTree(*pDocument), WholeParse(DocTest::TextOf(pHost))) << Win::ToUtf8(DocTest::TextOf(pHost));
    }
}

} // namespace PageTreeQuickEdits
