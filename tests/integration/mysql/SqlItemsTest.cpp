// SQL completion's entries in the running program: a parent entry applied in a real view of an
// SQL file (the word around the caret, one step of undo), and the pictures of "IDB_SQLAC".
#include "tests/integration/mysql/SqlCompletionSupport.h"

#include "Interface/Editor/IUndoRedo.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLACItemFactory.h"

#include <QImage>

namespace DbTreeTest
{

using SqlItems = SqlCompletion;

TEST_F(SqlItems, AParentEntryReplacesTheWordAtTheCaretWithItselfAndASpace)
{
    DbDesk::CSQLACItemFactory* pFactory = Plugin()->GetSQLACItemFactory();
    struct SCase
    {
        const char* szText;
        QM::Base::CTextPoint caret;
        const wchar_t* szAfter;
        QM::Base::CTextPoint caretAfter;
    };
    for (const SCase& c : std::initializer_list<SCase>{
             {"sel", {3, 0}, L"SELECT ", {7, 0}},
             {"sel", {1, 0}, L"SELECT ", {7, 0}},
             // Between two blanks there is no word: the text goes in at the caret.
             {"a  b", {2, 0}, L"a SELECT  b", {9, 0}},
             {"abc", {0, 0}, L"SELECT ", {7, 0}},
             {"x;\nsel FROM t", {3, 1}, L"x;\nSELECT  FROM t", {7, 1}},
         })
    {
        QM::SDK::IDocument* pDocument = Open(L"items.sql", c.szText);
        ASSERT_NE(pDocument, nullptr);
        PutCaret(pDocument, c.caret.x, c.caret.y);
        pFactory->CreateParentItem(L"SELECT", 0, nullptr)->Apply();
        EXPECT_EQ(TextOf(pDocument), c.szAfter) << c.szText;
        EXPECT_EQ(CaretOf(pDocument), c.caretAfter) << c.szText;
        const QM::Editor::SViewRange sel = EditOf(pDocument)->GetTextProcessor()->GetSelection()->GetSel();
        EXPECT_EQ(sel.begin.GetDocPos().GetPos(), sel.end.GetDocPos().GetPos()) << "nothing selected";
        // One step of undo takes the whole replacement back.
        EditOf(pDocument)->GetUndoRedo()->Undo(EditOf(pDocument));
        EXPECT_EQ(TextOf(pDocument), Win::FromUtf8(c.szText)) << c.szText;
        CloseAll();
    }
    // Without an active edit view applying does nothing, and says nothing.
    EXPECT_NO_THROW(pFactory->CreateParentItem(L"SELECT", 0, nullptr)->Apply());
}

TEST_F(SqlItems, AParentEntryNeverEqualsAnotherAndMatchesInLowerCase)
{
    DbDesk::CSQLACItemFactory* pFactory = Plugin()->GetSQLACItemFactory();
    auto a = pFactory->CreateParentItem(L"INSERT INTO", 0, nullptr);
    auto b = pFactory->CreateParentItem(L"INSERT INTO", 0, nullptr);
    EXPECT_FALSE(a->IsEqual(b));
    EXPECT_FALSE(a->IsEqual(a));
    EXPECT_EQ(a->GetKeyText(), L"insert into");
    EXPECT_EQ(a->GetTypeText(), L"CSQLParentACItem");
    EXPECT_EQ(a->GetTypeText2(), L"INSERT INTO");
    EXPECT_EQ(a->GetDescription(), L"");
    EXPECT_EQ(a->GetImage(), pFactory->GetIcon(0));
    EXPECT_NE(pFactory->CreateItem(L"users", 1, nullptr)->GetTypeText(), L"CSQLParentACItem");
}

TEST_F(SqlItems, TheEntriesShowThePicturesOfTheirKind)
{
    DbDesk::CSQLACItemFactory* pFactory = Plugin()->GetSQLACItemFactory();
    const QImage strip(QString::fromUtf8(QM_MYSQL_SOURCE "/res/MySQL/bitmap/") +
                       QString::number(DbDesk::CSQLACItemFactory::kBitmap) + QStringLiteral(".png"));
    ASSERT_EQ(strip.size(), QSize(48, 16));
    for (int nKind = 0; nKind < 3; ++nKind)
    {
        ASSERT_NE(pFactory->GetIcon(nKind), nullptr);
        // The plain entry of a field shows the third picture: the strip's cell, white made clear.
        auto pItem = pFactory->CreateItem(L"email", nKind, nullptr);
        ASSERT_EQ(pItem->GetImage(), pFactory->GetIcon(nKind));
        const QImage icon = Win::GetIconImage(pItem->GetImage()).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(16, 16));
        int nDifferent = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const QRgb want = strip.pixel(nKind * 16 + x, y);
                const QRgb got = icon.pixel(x, y);
                const bool bClear = (want & 0xFFFFFF) == 0xFFFFFF;
                if (bClear ? qAlpha(got) != 0 : (qAlpha(got) != 255 || (got & 0xFFFFFF) != (want & 0xFFFFFF)))
                    ++nDifferent;
            }
        EXPECT_EQ(nDifferent, 0) << "picture " << nKind;
    }
    EXPECT_NE(pFactory->GetIcon(1), pFactory->GetIcon(2));
    // A picture of its own wins over the kind's.
    Win::HICON hOwn = pFactory->GetIcon(0);
    EXPECT_EQ(pFactory->CreateItem(L"email", 2, hOwn)->GetImage(), hOwn);
    EXPECT_EQ(pFactory->CreateParentItem(L"FROM", 2, hOwn)->GetImage(), hOwn);
}

} // namespace DbTreeTest
