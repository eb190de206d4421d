// The MySQL plug-in's file types: what each says of a path, its copies and its filter, and
// through the running program the SQL type among the host's filters of File > Open and the "SQL"
// template of File > New.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IFileType.h"
#include "Interface/SDK/ITemplateManager.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/SQLFileTypes.h"
#include "Quillmere/Templates/TemplateManager.h"
#include "Win/File.h"
#include "Win/Gui/FileDialog.h"

#include <algorithm>
#include <memory>

namespace DbTreeTest
{

namespace
{

struct SReleased
{
    void operator()(QM::SDK::IFileType* p) const { p->Release(); }
};
using TypePtr = std::unique_ptr<QM::SDK::IFileType, SReleased>;

} // namespace

TEST(DbFileTypes, TheSqlTypeClaimsTheExtensionOfTheLastPathComponentIgnoringCase)
{
    DbDesk::CSQLFileType type;
    const struct
    {
        const wchar_t* pszPath;
        bool bMine;
    } aCases[] = {
        {L"/db/dump.SQL", true},   {L"\\db\\dump.sql", true},
        {L"dump.Sql", true},       {L"dump.sql.bak", false},
        {L"dump", false},          {L"dump.", false},
        {L"/my.dir/dump", false},  {L"C:\\my.sql\\dump", false},
        {L"/db/dump.sqlx", false}, {L"/db/dump.csv", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(type.IsMyFile(c.pszPath), c.bMine) << Win::ToUtf8(c.pszPath);
}

TEST(DbFileTypes, EachTypeClonesItselfWithItsOneExtensionFilterAndEmptyNewText)
{
    const struct
    {
        TypePtr pType;
        const wchar_t* pszName;
        const wchar_t* pszExtension;
        const wchar_t* pszFilter;
        const wchar_t* pszOwnFile;
    } aCases[] = {
        {TypePtr(new DbDesk::CSQLFileType), L"SQL", L"sql", L"SQL File (*.sql)| *.sql |", L"a.SQL"},
        {TypePtr(new DbDesk::CCSVFileType), L"CSV", L"csv", L"CSV File (*.csv)| *.csv |", L"a.Csv"},
        {TypePtr(new DbDesk::CTXTFileType), L"TXT", L"txt", L"TXT File (*.txt)| *.txt |", L"a.txt"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(Win::ToUtf8(c.pszName));
        TypePtr pCopy(c.pType->Clone(nullptr));
        ASSERT_NE(pCopy.get(), nullptr);
        EXPECT_NE(pCopy.get(), c.pType.get());
        EXPECT_EQ(typeid(*pCopy), typeid(*c.pType));
        for (QM::SDK::IFileType* p : {c.pType.get(), pCopy.get()})
        {
            EXPECT_EQ(p->GetName(), c.pszName);
            EXPECT_EQ(*p->GetExtensions(), VS{c.pszExtension});
            EXPECT_EQ(p->GetFilter(), c.pszFilter);
            EXPECT_EQ(p->GetNewFileText(), L"");
            EXPECT_TRUE(p->IsMyFile(c.pszOwnFile));
            EXPECT_FALSE(p->IsMyContent(nullptr));
        }
        // Each claims its own extension only.
        for (const auto& other : aCases)
            if (&other != &c)
            {
                EXPECT_FALSE(pCopy->IsMyFile(other.pszOwnFile)) << Win::ToUtf8(other.pszOwnFile);
            }
        // The layer's dialog reads the blanks around the pattern away.
        EXPECT_EQ(Win::ConvertFileFilter(c.pType->GetFilter() + L"|").size(), 1u);
    }
}

using DbFileTypeHost = DbTree;

TEST_F(DbFileTypeHost, FileOpenListsTheSqlFilterAfterTheHostsOwnAndOpensSqlFilesAsSql)
{
    QM::SDK::ICommand* pOpen = CommandByName(L"COpenDocCommand");
    ASSERT_NE(pOpen, nullptr);
    std::wstring sFilter;
    m_responder.PushHandler(
        [&sFilter](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
        {
            EXPECT_EQ(request.eKind, Win::EDialogKind::FileOpen);
            sFilter = request.sFilter;
            return Win::SDialogAnswer{Win::IDCANCEL, {}};
        });
    pOpen->Execute(0);
    Pump();
    const std::wstring sSql = L"SQL File (*.sql)| *.sql |";
    const std::size_t nSql = sFilter.find(sSql);
    ASSERT_NE(nSql, std::wstring::npos) << Win::ToUtf8(sFilter);
    // The host's types come first, the plug-ins' after them (other plug-ins of the folder, such as
    // Strata's YAML type, may follow the SQL one).
    for (const wchar_t* pHostType : {L"PHP File (", L"HTML File (", L"CSS File (", L"Text File ("})
    {
        const std::size_t nHost = sFilter.find(pHostType);
        ASSERT_NE(nHost, std::wstring::npos) << Win::ToUtf8(pHostType);
        EXPECT_LT(nHost, nSql) << Win::ToUtf8(sFilter);
    }
    const std::vector<std::wstring> aNames = Win::ConvertFileFilter(sFilter);
    ASSERT_FALSE(aNames.empty());
    EXPECT_EQ(std::count_if(aNames.begin(), aNames.end(),
                            [](const std::wstring& s) { return s.find(L"SQL File") != std::wstring::npos; }),
              1);

    // A real file with the extension in capitals opens as an SQL document.
    QM::Testing::CTempFolder folder("qm_dbfiletype");
    const std::wstring sPath = folder.W() + L"/Dump.SQL";
    Win::WriteFileAtomic(sPath, std::string("SELECT 1;\n"));
    QM::SDK::IDocManager* pDocuments = Host().Get().GetDocManager();
    auto* pDocument =
        dynamic_cast<QM::SDK::IStandartDocument*>(pDocuments->OpenDocument(sPath, nullptr, true));
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(pDocument->GetFileType(), nullptr);
    EXPECT_EQ(pDocument->GetFileType()->GetName(), L"SQL");
    pDocuments->CloseAll()->Close();
    Pump();
}

TEST_F(DbFileTypeHost, FileNewFromTheSqlTemplateGivesAnEmptyUntitledSqlDocument)
{
    auto* pTemplates = dynamic_cast<CTemplateManager*>(Host().Get().GetMainFrame()->GetTemplateManager());
    ASSERT_NE(pTemplates, nullptr);
    QM::SDK::IDocManager* pDocuments = Host().Get().GetDocManager();
    // The command of "&File" > "&New" the frame made for it.
    QM::SDK::ICommand* pNew = nullptr;
    for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
        if (pCmd && pCmd->GetCommandName() == L"CTemplateCreateCommand" && pCmd->GetCaption() == L"SQL")
            pNew = pCmd;
    ASSERT_NE(pNew, nullptr);
    const auto sqlEntries = [pTemplates]
    {
        std::vector<STemplateEntry> a;
        for (const STemplateEntry& e : pTemplates->GetEntries())
            if (e.info.sName == L"SQL")
                a.push_back(e);
        return a;
    };
    const auto newDocument = [&]() -> QM::SDK::IStandartDocument*
    {
        const int nBefore = pDocuments->GetOpenDocumentCount();
        pNew->Execute(0);
        Pump();
        EXPECT_EQ(pDocuments->GetOpenDocumentCount(), nBefore + 1) << "one document for one template";
        return dynamic_cast<QM::SDK::IStandartDocument*>(pDocuments->GetActiveDocument());
    };
    const auto textOf = [](QM::SDK::IStandartDocument* p)
    { return p->GetController()->GetDocBuffer()->GetText(L"\n"); };

    // The user's templates folder holds the shipped SQL.sql: that file is the "SQL" template.
    ASSERT_EQ(sqlEntries().size(), 1u);
    EXPECT_NE(sqlEntries().front().info.sPath, L"");
    QM::SDK::IStandartDocument* pDocument = newDocument();
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(pDocument->GetFileType(), nullptr);
    EXPECT_EQ(pDocument->GetFileType()->GetName(), L"SQL");
    pDocuments->CloseAll()->Close();
    Pump();

    // Folders without it: the plug-in's own, kept through the read, after "Text".
    QM::Testing::CTempFolder shipped("qm_dbfiletype_shipped");
    QM::Testing::CTempFolder user("qm_dbfiletype_user");
    Win::WriteFileAtomic(user.W() + L"/Text.txt", std::string());
    pTemplates->LoadTemplates(shipped.W() + L"/", user.W() + L"/");
    ASSERT_EQ(sqlEntries().size(), 1u);
    const STemplateEntry own = sqlEntries().front();
    EXPECT_EQ(own.info.sExtension, L"sql");
    EXPECT_EQ(own.info.sPath, L"");
    EXPECT_EQ(own.sContent, L"");
    EXPECT_EQ(own.hIcon, Plugin()->GetIcon());
    EXPECT_EQ(pTemplates->GetEntries().front().info.sName, L"Text");
    pDocument = newDocument();
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(pDocument->GetPathName().find(L'/'), std::wstring::npos) << "untitled: a name, no file";
    ASSERT_NE(pDocument->GetFileType(), nullptr);
    EXPECT_EQ(pDocument->GetFileType()->GetName(), L"SQL");
    EXPECT_EQ(textOf(pDocument), L"");
    pDocuments->CloseAll()->Close();
    Pump();
    pTemplates->LoadTemplates();
}

} // namespace DbTreeTest
