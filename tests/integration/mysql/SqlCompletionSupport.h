#pragma once
// SQL files in the running program with the MySQL plug-in it loaded and the program's MariaDB
// server registered in the "SQL" bar: files written, opened in views as a user opens them and
// typed into, and the completion of their parser documents.

#include "tests/integration/mysql/DbTreeSupport.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLDocACHandler.h"
#include "Quillmere/View/QuillmereView.h"
#include "tests/integration/mysql/SqlFiles.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace DbTreeTest
{

using QM::Testing::PumpUntil;

class SqlCompletion : public DbTree
{
protected:
    void TearDown() override
    {
        CloseAll();
        DbTree::TearDown();
    }
    // Every document closed, their changes let go.
    static void CloseAll()
    {
        for (QM::SDK::IDocument* pDocument : Host().Get().GetDocManager()->GetDocuments())
            if (auto* p = dynamic_cast<Win::CDocument*>(pDocument))
                p->SetModifiedFlag(false);
        Host().Get().GetDocManager()->CloseAll()->Close();
        Pump(5);
    }

    // Opens the file in a view as a user does and waits for its first whole parse.
    QM::SDK::IDocument* Open(const std::wstring& sName, const std::string& bytes)
    {
        return SqlFiles::Open(Host().Get(), m_folder.W(), sName, bytes);
    }
    static std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pDocument)
    {
        return SqlFiles::SynxOf(Host().Get(), pDocument);
    }
    static std::shared_ptr<QM::SyntaxParser::IACManager> ManagerOf(QM::SDK::IDocument* pDocument)
    {
        return std::dynamic_pointer_cast<QM::SyntaxParser::IACManager>(SynxOf(pDocument)->GetComponent(L"IACManager"));
    }
    static std::shared_ptr<DbDesk::CSQLDocACHandler> HandlerOf(QM::SDK::IDocument* pDocument)
    {
        return std::dynamic_pointer_cast<DbDesk::CSQLDocACHandler>(ManagerOf(pDocument)->FindHandler(L"CSQLDocACHandler"));
    }
    static void WaitParsed(QM::SDK::IDocument* pDocument) { SqlFiles::WaitParsed(*SynxOf(pDocument)); }
    static QM::Editor::IViewEdit* EditOf(QM::SDK::IDocument* pDocument)
    {
        return pDocument->GetActiveView()->GetViewEdit();
    }
    static QWidget* WidgetOf(QM::SDK::IDocument* pDocument)
    {
        return dynamic_cast<CQuillmereView*>(pDocument->GetActiveView())->GetWidget();
    }
    // Keys to the view's window as the keyboard sends them, then the parse they set off.
    static void Type(QM::SDK::IDocument* pDocument, const std::string& sKeys)
    {
        QTest::keyClicks(WidgetOf(pDocument), QString::fromUtf8(sKeys.c_str()));
        WaitParsed(pDocument);
    }
    static void PutCaret(QM::SDK::IDocument* pDocument, int x, int y)
    {
        QM::Editor::IViewEdit* pEdit = EditOf(pDocument);
        QM::Editor::CTextIterator pos = pEdit->GetDocBuffer()->Begin();
        pos.SetPos(x, y);
        pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pos, pos)), true);
    }
    static QM::Base::CTextPoint CaretOf(QM::SDK::IDocument* pDocument)
    {
        return EditOf(pDocument)->GetTextProcessor()->GetSelection()->GetSel().end.GetDocPos().GetPos();
    }
    static std::wstring TextOf(QM::SDK::IDocument* pDocument)
    {
        return EditOf(pDocument)->GetDocBuffer()->GetText(L"\n");
    }
    static VS Texts(const QM::SyntaxParser::TACItems& aItems)
    {
        VS a;
        for (const auto& pItem : aItems)
            a.push_back(pItem->GetText());
        return a;
    }
    // What the document's own handler appends at the caret, in its order.
    static QM::SyntaxParser::TACItems HandlerItems(QM::SDK::IDocument* pDocument)
    {
        QM::SyntaxParser::TACItems aItems;
        const QM::Base::CTextPoint caret = CaretOf(pDocument);
        HandlerOf(pDocument)->CollectItems(aItems, caret.x, caret.y);
        return aItems;
    }
    // The completion list's window: a frameless tool window shown since the test began.
    QWidget* List() const
    {
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (pWidget->isVisible() && (pWidget->windowFlags() & Qt::Tool) &&
                (pWidget->windowFlags() & Qt::FramelessWindowHint))
                return pWidget;
        return nullptr;
    }
    bool ListComes() const { return PumpUntil([this] { return List() != nullptr; }, 3000); }

    QM::Testing::CTempFolder m_folder{"qm_sqlcompletion"};
};

// The same, with a shop's database (users and orders) of the server connected in the "SQL" bar.
class SqlShop : public SqlCompletion
{
protected:
    // The tree as the other tests of the program find it.
    static void TearDownTestSuite()
    {
        if (Win::HTREEITEM h = Find(nullptr, L"sqlshop"))
            Bar().UnregisterHost(Node(h), true);
        Pump();
    }
    void SetUp() override
    {
        static const std::string s_sDatabase = []
        {
            const std::string sDb = Server().NewDatabase("qm_sqlshop");
            Server().Sql("CREATE TABLE `" + sDb + "`.`users` (id INT, name VARCHAR(20), email VARCHAR(40));"
                         "CREATE TABLE `" + sDb + "`.`orders` (id INT, user_id INT, total DECIMAL(8,2), placed DATE);");
            return sDb;
        }();
        if (!Find(nullptr, L"sqlshop"))
            Register(Admin(s_sDatabase, L"sqlshop"));
        ASSERT_NE(Find(nullptr, L"sqlshop"), nullptr);
    }
    // A connected database whose table list is to be read again from a server that no longer has
    // it: the next completion meets a server error. Its list was empty, so no item of the tree
    // stands for a table of it. True when it is so.
    bool ConnectGoneDatabase(const std::wstring& sAlias)
    {
        const std::string sGone = Server().NewDatabase("qm_sqlgone");
        Register(Admin(sGone, sAlias));
        DbDesk::CSQLDatabase* pGone = nullptr;
        for (const auto& pConnection : Bar().Connections())
            if (pConnection->m_info.Alias == sAlias)
                pGone = pConnection->FindDatabase(Win::FromUtf8(sGone));
        if (!pGone || !pGone->GetTables().empty())
            return false;
        pGone->ClearTables();
        Server().Sql("DROP DATABASE `" + sGone + "`");
        return true;
    }
};

} // namespace DbTreeTest
