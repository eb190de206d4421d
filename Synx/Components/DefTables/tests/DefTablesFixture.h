#pragma once
// What the definition-table tests share: a program folder of their own whose "Data/" holds the
// small tables a test writes, an application that names it, the default regions, an item
// factory that records every entry it is asked for (region and text), and a responder that
// answers, and counts, the message boxes a broken table brings up.

#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/testing/FakeApplication.h"
#include "Lib/testing/TempFolder.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace DefTablesTest
{

using QM::SyntaxParser::IACItemFactory;
using QM::SyntaxParser::ISynRegion;

// One entry asked of the factory: which operation, the region given and the text.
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
    TItem CreateCSSValueItem(const std::wstring& sText, const std::wstring&) override
    {
        return Add("cssvalue", nullptr, sText);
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

    QM::Testing::CTempFolder m_folder{"qm_deftables"};
    QM::Testing::CFakeApplication m_app;
    QM::SyntaxParser::CDefRegions m_regions;
    CRecordingFactory m_factory;
    Win::CScriptedResponder m_responder;
};

} // namespace DefTablesTest
