// The style-sheet rules of a PHP page open in a real view, as the parser component builds its
// document: seeded insertions and deletions through the page's buffer, each followed by the
// passes it starts, leave the stored rules and CSS areas of a document that reads the text whole.
#include "tests/integration/synx/factories/FactoryKit.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/testing/WordPressKit.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Synx/Components/Semantic/TreeDump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace FactoryKit;

namespace
{

using QM::Base::CTextPoint;

// The stored CSS rules and where CSS is written, as text.
std::wstring StoredStyle(ISynxDocument& document)
{
    ISynxStructuresKeeper& keeper = *document.GetStructuresKeeper();
    CSemanticTree tree;
    keeper.GetSemanticTree(L"CSS", tree);
    std::wstring s = DumpSemanticTree(tree) + L"areas:";
    for (const SAreaRange& area : keeper.GetCodeArea(L"CSS")->GetRanges())
        s += L" " + DumpPoint(area.start) + L"-" + DumpPoint(area.end);
    return s;
}

CTextPoint PointAt(const std::wstring& s, std::size_t nOffset)
{
    CTextPoint pt(0, 0);
    for (std::size_t i = 0; i < nOffset; ++i)
        pt = s[i] == L'\n' ? CTextPoint(0, pt.y + 1) : CTextPoint(pt.x + 1, pt.y);
    return pt;
}

class PageStyleRulesTest : public CFactoryFixture
{
protected:
    std::wstring WholeParse(const std::wstring& sText)
    {
        return CFactoryFixture::WholeParse(sText, L"/srv/whole.php", StoredStyle);
    }

    // Edits the page nEdits times at random and compares after each edit's passes.
    void EditAtRandom(const std::wstring& sName, const std::string& bytes, unsigned nSeed, int nEdits)
    {
        CQuillmereDoc* pHost = Open(sName, bytes);
        ASSERT_NE(pHost, nullptr);
        std::shared_ptr<ISynxDocument> pDocument = m_pManager->OpenDocument(pHost);
        ASSERT_NE(pDocument, nullptr);
        ISynxStructuresKeeper& keeper = *pDocument->GetStructuresKeeper();
        std::shared_ptr<IParser> pParser =
            std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(L"IParser"));
        ASSERT_NE(pParser, nullptr);
        const auto CaughtUp = [&]
        { return !pParser->IsBackgroundPending() && !keeper.GetStructures(L"CSS").AwaitsPass(); };
        pDocument->Parse(true);
        ASSERT_TRUE(DocTest::PumpUntil(CaughtUp));
        std::wstring sText = DocTest::TextOf(pHost);
        ASSERT_EQ(StoredStyle(*pDocument), WholeParse(sText));

        QM::Editor::IDocBuffer* pBuffer = pHost->GetController()->GetDocBuffer();
        const std::vector<std::wstring> aTyped = {L"\"", L"'",   L"<?php ", L" ?>", L"<style>", L"</style>",
                                                  L"{",  L"}",   L";",      L"/*",  L"*/",      L"</",
                                                  L"xy", L" \n", L"<p>",    L"?",   L".c",      L":"};
        std::mt19937 random(nSeed);
        std::string sEdits;
        for (int i = 1; i <= nEdits; ++i)
        {
            const std::size_t nAt = std::uniform_int_distribution<std::size_t>(0, sText.size())(random);
            const CTextPoint from = PointAt(sText, nAt);
            QM::Editor::CTextIterator at = pBuffer->Begin();
            at.SetPos(from.x, from.y);
            if (random() % 3 == 0 && nAt + 2 <= sText.size())
            {
                // Two to four characters: a single letter deleted starts no pass by design.
                const std::size_t nGone = std::min<std::size_t>(2 + random() % 3, sText.size() - nAt);
                const CTextPoint to = PointAt(sText, nAt + nGone);
                QM::Editor::CTextIterator end = pBuffer->Begin();
                end.SetPos(to.x, to.y);
                pBuffer->DeleteText(at, end);
                sEdits += "delete " + std::to_string(nGone);
            }
            else
            {
                const std::wstring& sNew = aTyped[random() % aTyped.size()];
                pBuffer->InsertText(at, sNew);
                sEdits += "type " + std::to_string(sNew.size());
            }
            sEdits += " at " + std::to_string(from.y) + ":" + std::to_string(from.x) + "; ";
            sText = DocTest::TextOf(pHost);
            SCOPED_TRACE("after edit " + std::to_string(i) + ": " + sEdits);
            ASSERT_TRUE(DocTest::PumpUntil(CaughtUp));
            ASSERT_EQ(StoredStyle(*pDocument), WholeParse(sText));
        }
    }
};

// A page made of snippets that matter to the rules (PHP blocks in selectors and values, style
// elements and attributes, a script, an unterminated rule), and WordPress's activation page.
TEST_F(PageStyleRulesTest, SeededEditsOfPhpPagesLeaveTheRulesAndAreasOfAWholeParse)
{
    const std::vector<std::string> aSnippets = {"<p class=\"a\">x</p>\n",
                                                "<?php echo $a; ?>",
                                                "<style>\n",
                                                "</style>\n",
                                                "a { color: red; }\n",
                                                ".c <?= $x ?> { b: c; }\n",
                                                "d { e: <?php echo 1; ?>; }\n",
                                                "<i style=\"g: h; <?= $s ?>\">y</i>\n",
                                                "@import 'x.css';\n",
                                                "f:hover, g > h {",
                                                "}",
                                                "[a^='b'] {}",
                                                "/* c */",
                                                "<?php\n$q = '<style>';\n?>\n",
                                                "<script>var v = 1;</script>\n",
                                                "<?php echo \"s\"; ?>\n"};
    const char* szSeed = std::getenv("QM_FUZZ_SEED");
    const unsigned nFirst = szSeed ? unsigned(std::strtoul(szSeed, nullptr, 10)) : 153u;
    for (unsigned nSeed = nFirst; nSeed < nFirst + 4; ++nSeed)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        std::string sPage;
        for (int n = 20 + static_cast<int>(random() % 20); n > 0; --n)
            sPage += aSnippets[random() % aSnippets.size()];
        EditAtRandom(L"page" + std::to_wstring(nSeed) + L".php", sPage, nSeed, 20);
        if (HasFatalFailure())
            return;
        DocTest::CloseAllDocuments();
    }
    const std::filesystem::path wordpress = QM::SyntaxParser::Testing::WordPressFolder();
    if (wordpress.empty() || !std::filesystem::exists(wordpress / "wp-activate.php"))
        return;
    std::ifstream file(wordpress / "wp-activate.php", std::ios::binary);
    const std::string sActivate((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(sActivate.empty());
    EditAtRandom(L"wp-activate.php", sActivate, nFirst, 40);
}

} // namespace
