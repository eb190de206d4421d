#pragma once
// What the definition-table tests share: a program folder of their own whose "Data/" holds the
// small tables a test writes, an application that names it, the default regions, an item
// factory that records every entry it is asked for (region and text), and a responder that
// answers, and counts, the message boxes a broken table brings up.

#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Synx/Components/DefTables/CSSDefTables.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
// Readable failures: the entries as the table would write them.
inline void PrintTo(const CSSNamedEntry& entry, std::ostream* pOs)
{
    *pOs << Win::ToUtf8(entry.sName) << " [";
    for (const std::wstring& sBrowser : entry.aBrowsers)
        *pOs << " " << Win::ToUtf8(sBrowser);
    *pOs << " ]";
}
inline void PrintTo(const CSSAttributeEntry& entry, std::ostream* pOs)
{
    PrintTo(CSSNamedEntry{entry.sName, entry.aBrowsers}, pOs);
    for (const auto& [sValue, sNo] : entry.aValues)
        *pOs << " " << Win::ToUtf8(sValue) << "/" << Win::ToUtf8(sNo);
}
} // namespace QM::SyntaxParser

namespace DefTablesTest
{

using QM::SyntaxParser::IACItemFactory;
using QM::SyntaxParser::ISynRegion;

// One entry asked of the factory: which operation, the region given and the text. A CSS value's
// operation also names the property it was asked for ("cssvalue:color").
struct SMadeEntry
{
    std::string sOperation;
    const ISynRegion* pRegion = nullptr;
    std::wstring sText;

    bool operator==(const SMadeEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SMadeEntry& entry)
{
    return os << entry.sOperation << "(" << static_cast<const void*>(entry.pRegion) << ", "
              << std::string(entry.sText.begin(), entry.sText.end()) << ")";
}

class CRecordingFactory : public IACItemFactory
{
public:
    TItem CreatePhpItem(ISynRegion* pRegion, const std::wstring& sText) override { return Add("php", pRegion, sText); }
    TItem CreateJSItem(ISynRegion* pRegion, const std::wstring& sText) override { return Add("js", pRegion, sText); }
    TItem CreatePhpPlainItem(ISynRegion* pRegion, const std::wstring& sText) override
    {
        return Add("phpplain", pRegion, sText);
    }
    TItem CreatePhpArrayItem(ISynRegion* pRegion, const std::wstring& sText) override
    {
        return Add("phparray", pRegion, sText);
    }
    TItem CreateMarkupItem(ISynRegion* pRegion, const std::wstring& sText, Win::HICON, bool) override
    {
        return Add("markup", pRegion, sText);
    }
    TItem CreateEntityItem(const std::wstring& sText, int) override { return Add("entity", nullptr, sText); }
    TItem CreateCSSItem(ISynRegion* pRegion, const std::wstring& sText) override { return Add("css", pRegion, sText); }
    TItem CreateCSSValueItem(const std::wstring& sText, const std::wstring& sProperty) override
    {
        return Add(("cssvalue:" + Win::ToUtf8(sProperty)).c_str(), nullptr, sText);
    }
    TItem CreateCSSFileBrowseItem(const std::wstring& sText, const std::wstring&) override
    {
        return Add("cssbrowse", nullptr, sText);
    }
    TItem CreateItem(const std::wstring& sText, Win::HICON) override { return Add("item", nullptr, sText); }
    TItem CreateColorPickItem(const std::wstring& sText, const std::wstring&) override
    {
        return Add("colorpick", nullptr, sText);
    }
    TItem CreateSCSSItem(ISynRegion* pRegion, const std::wstring& sText) override { return Add("scss", pRegion, sText); }
    TItem CreateLESSItem(ISynRegion* pRegion, const std::wstring& sText) override { return Add("less", pRegion, sText); }
    TItem CreateFileBrowseItem(const std::wstring& sText, const std::wstring&) override
    {
        return Add("browse", nullptr, sText);
    }
    TItem CreateFileSystemItem(const std::wstring& sText, bool) override { return Add("file", nullptr, sText); }

    // What was asked since the last Take, and a fresh start.
    std::vector<SMadeEntry> Take()
    {
        std::vector<SMadeEntry> aMade;
        aMade.swap(m_aMade);
        return aMade;
    }

private:
    TItem Add(const char* pszOperation, ISynRegion* pRegion, const std::wstring& sText)
    {
        m_aMade.push_back({pszOperation, pRegion, sText});
        return nullptr;
    }

    std::vector<SMadeEntry> m_aMade;
};

class CDefTablesFixture : public ::testing::Test
{
protected:
    CDefTablesFixture()
    {
        m_app.m_sProgramFolder = m_folder.W() + L"/";
        std::filesystem::create_directories(m_folder.Path() + "/Data");
    }

    // Writes a table into the Data folder (UTF-8 as given).
    void Write(const std::string& sName, const std::string& sXml) const
    {
        std::ofstream(m_folder.Path() + "/Data/" + sName, std::ios::binary) << sXml;
    }
    std::wstring DataPath(const std::string& sName) const { return m_folder.W() + L"/Data/" + std::wstring(sName.begin(), sName.end()); }

    // The texts of the message boxes shown so far.
    std::vector<std::wstring> Boxes() const
    {
        std::vector<std::wstring> aTexts;
        for (const Win::SDialogRequest& request : m_responder.GetRequests())
            if (request.eKind == Win::EDialogKind::MessageBox)
                aTexts.push_back(request.sText);
        return aTexts;
    }

public:
    // The regions the readers make their entries with.
    ISynRegion* PhpKeyword() const { return m_regions.m_pPhp->m_pBase->m_pKeyword; }
    ISynRegion* PhpDocContent() const { return m_regions.m_pPhp->m_pComment->m_pDocContent; }
    ISynRegion* JsKeyword() const { return m_regions.m_pJs->m_pBase->m_a[1]; }
    ISynRegion* JsVar() const { return m_regions.m_pJs->m_pVar->m_pName; }
    ISynRegion* JsFunction() const { return m_regions.m_pJs->m_pFunction->m_pName; }
    ISynRegion* CssParamName() const { return m_regions.m_pCss->m_pBody->m_pParamName; }
    ISynRegion* CssAtRule() const { return m_regions.m_pCss->m_pSelector->m_a[0]; }
    ISynRegion* CssElement() const { return m_regions.m_pCss->m_pSelector->m_a[2]; }
    ISynRegion* CssClassName() const { return m_regions.m_pCss->m_pSelector->m_a[5]; }
    ISynRegion* CssPseudoClass() const { return m_regions.m_pCss->m_pSelector->m_a[6]; }
    ISynRegion* ScssFunction() const { return m_regions.m_pCss->m_pScss->m_pFunction; }

    QM::Testing::CTempFolder m_folder{"qm_deftables"};
    QM::Testing::CFakeApplication m_app;
    QM::SyntaxParser::CDefRegions m_regions;
    CRecordingFactory m_factory;
    Win::CScriptedResponder m_responder;
};

#ifdef QM_SOURCE_ROOT
// The committed tables of the tree's Data folder, as the program ships them: the program folder
// is the tree's root, and a test is skipped while one of its tables is not there yet.
class CCommittedTablesFixture : public CDefTablesFixture
{
protected:
    explicit CCommittedTablesFixture(std::vector<const char*> aTables) : m_aTables(std::move(aTables))
    {
        m_app.m_sProgramFolder = Win::FromUtf8(QM_SOURCE_ROOT) + L"/";
    }

    void SetUp() override
    {
        for (const char* pszFile : m_aTables)
            if (!std::filesystem::exists(std::string(QM_SOURCE_ROOT) + "/Data/" + pszFile))
                GTEST_SKIP() << pszFile << " is not in Data/ yet";
    }
    static std::wstring Source(const char* pszFile)
    {
        return Win::FromUtf8(std::string(QM_SOURCE_ROOT) + "/Data/" + pszFile);
    }

    const std::vector<const char*> m_aTables;
};
#endif

} // namespace DefTablesTest
