// The hook table as hook completion reads it: which version's list each hook of the file goes
// to, its attributes, the shipped table's known rows and what a broken or missing file leaves.

#include "Plugins/Drupal/Components/DrupalACDataLoader.h"

#include "Lib/pluginkit/DataTables.h"
#include "Lib/testing/TempFolder.h"
#include "Win/CodePage.h"
#include "Win/Gui/Responder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using VS = std::vector<std::wstring>;

std::wstring Write(const QM::Testing::CTempFolder& folder, const std::string& sName, const std::string& sText)
{
    std::ofstream(folder.Path() + "/" + sName, std::ios::binary) << sText;
    return Win::FromUtf8(folder.Path() + "/" + sName);
}

VS Names(const std::vector<Drupal::SDrupalHook>& aHooks)
{
    VS aNames;
    for (const Drupal::SDrupalHook& hook : aHooks)
        aNames.push_back(hook.sName);
    return aNames;
}

TEST(DrupalHooks, EachHookGoesToTheListOfTheLastVersionElementStarted)
{
    QM::Testing::CTempFolder folder("qm_drupal_hooks");
    const std::wstring sPath = Write(folder, "hooks.xml", R"xml(<?xml version="1.0"?>
<hooks xmlns:d="urn:x">
  <hook name="first" signature="()" description="before any version"/>
  <drupal6><hook name="menu" signature="()" description="six"/></drupal6>
  <hook name="after_six" d:signature="($a)" description=""/>
  <drupal5/>
  <group><drupal7><hook name="nested">text inside <b>a hook</b><hook name="inner"/></hook></drupal7></group>
  <Drupal8/><hook name="still_seven"/>
  <drupal8/><hook name="eight" signature="(&amp;$x)"/>
</hooks>)xml");
    Drupal::CDrupalACDataLoader table;
    table.LoadFile(sPath);
    EXPECT_EQ(Names(table.GetHooks(8)), (VS{L"first", L"eight"})) << "a hook before any version element is Drupal 8's";
    EXPECT_EQ(Names(table.GetHooks(6)), (VS{L"menu", L"after_six"})) << "the version holds after its element ends";
    EXPECT_EQ(Names(table.GetHooks(5)), VS{});
    EXPECT_EQ(Names(table.GetHooks(7)), (VS{L"nested", L"inner", L"still_seven"}))
        << "nesting does not matter, and version names are exact";
    for (int nOther : {4, 9, -1, 0})
        EXPECT_EQ(&table.GetHooks(nOther), &table.GetHooks(8)) << nOther;

    // A prefixed attribute is found by its local name; an empty or missing one reads "".
    const Drupal::SDrupalHook& afterSix = table.GetHooks(6)[1];
    EXPECT_EQ(afterSix.sSignature, L"($a)");
    EXPECT_EQ(afterSix.sDescription, L"");
    EXPECT_EQ(table.GetHooks(7)[0].sSignature, L"");
    EXPECT_EQ(table.GetHooks(6)[0].sDescription, L"six");
    EXPECT_EQ(table.GetHooks(8)[1].sSignature, L"(&$x)");

    // Read once: a second load adds nothing.
    table.LoadFile(sPath);
    EXPECT_EQ(table.GetHooks(8).size(), 2u);
}

TEST(DrupalHooks, ABrokenFileIsOneMessageAndKeepsTheHooksBeforeTheFaultAMissingOneLeavesAllEmpty)
{
    QM::Testing::CTempFolder folder("qm_drupal_hooks");
    {
        const std::wstring sPath =
            Write(folder, "broken.xml", R"xml(<hooks><drupal7><hook name="a"/><hook name="b"/><hook name="c"></drupal7></hooks>)xml");
        Win::CScriptedResponder responder;
        responder.Push(Win::IDOK);
        Drupal::CDrupalACDataLoader table;
        table.LoadFile(sPath);
        EXPECT_EQ(Names(table.GetHooks(7)), (VS{L"a", L"b", L"c"}));
        ASSERT_EQ(responder.GetRequests().size(), 1u);
        EXPECT_EQ(responder.GetRequests()[0].sCaption, L"Drupal Plugin");
        EXPECT_NE(responder.GetRequests()[0].sText.find(L"Xml exception: "), std::wstring::npos);
    }
    {
        const std::wstring sPath = Win::FromUtf8(folder.Path() + "/no-such-table.xml");
        Win::CScriptedResponder responder;
        responder.Push(Win::IDOK);
        Drupal::CDrupalACDataLoader table;
        table.LoadFile(sPath);
        for (int nVersion : {5, 6, 7, 8})
            EXPECT_TRUE(table.GetHooks(nVersion).empty()) << nVersion;
        ASSERT_EQ(responder.GetRequests().size(), 1u);
        EXPECT_NE(responder.GetRequests()[0].sText.find(sPath), std::wstring::npos) << "the message names the file";
    }
}

TEST(DrupalHooks, TheShippedTableHoldsKnownHooksOfEveryVersion)
{
    Drupal::CDrupalACDataLoader table;
    Win::CScriptedResponder responder;
    table.LoadFile(Win::FromUtf8(QM_DRUPAL_DATA_FOLDER "/drupalhooks_ac.xml"));
    EXPECT_TRUE(responder.GetRequests().empty()) << "the shipped table is well-formed";
    struct SRow
    {
        int nVersion;
        const wchar_t* szName;
        const wchar_t* szSignature;
    };
    for (const SRow& row : {SRow{5, L"menu", L"($may_cache)"}, SRow{6, L"perm", L"()"},
                            SRow{6, L"form_alter", L"(&$form, &$form_state, $form_id)"}, SRow{7, L"permission", L"()"},
                            SRow{7, L"block_view", L"($delta = '')"},
                            SRow{8, L"form_alter", L"(&$form, \\Drupal\\Core\\Form\\FormStateInterface $form_state, $form_id)"}})
    {
        bool bFound = false;
        for (const Drupal::SDrupalHook& hook : table.GetHooks(row.nVersion))
            if (hook.sName == row.szName)
            {
                bFound = true;
                EXPECT_EQ(hook.sSignature, row.szSignature) << row.nVersion << " " << Win::ToUtf8(row.szName);
                EXPECT_FALSE(hook.sDescription.empty());
            }
        EXPECT_TRUE(bFound) << row.nVersion << " " << Win::ToUtf8(row.szName);
    }
}

} // namespace

namespace
{

// Every element of a table as "element name=value" of its name attribute (the element alone when
// it has none), in file order.
class CRowReader final : public QM::XML::IXmlElementHandler
{
public:
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override
    {
        const std::wstring& sName = element.GetAttribute(L"name");
        m_aRows.push_back(sName.empty() ? element.m_sName : element.m_sName + L" " + sName);
        return nullptr;
    }
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    void Release() override {}
    VS m_aRows;
};

TEST(DrupalHooks, TheOtherShippedTablesHoldKnownRowsInTheirReadersElements)
{
    struct STable
    {
        const char* szFile;
        VS aRows;
    };
    const STable aTables[] = {
        {"drupal6_ac.xml", {L"function drupal_get_form", L"param $form_id", L"function node_load"}},
        {"drupal7_ac.xml", {L"function drupal_get_form", L"function entity_load", L"param $entity_type", L"info"}},
        {"drupal8_ac.xml", {L"class Drupal", L"function service", L"class FormBase", L"parent FormInterface", L"function t"}},
        {"dpl6.xml", {L"drupal6", L"topic hook_menu"}},
        {"dpl7.xml", {L"topic hook_block_info", L"class SelectQuery", L"interface DatabaseStatementInterface"}},
        {"dpl8.xml", {L"class Drupal", L"topic service", L"interface FormStateInterface"}},
        {"drupal_field_ac.xml", {L"field cardinality", L"storage type", L"instance bundle", L"widget weight", L"default label"}},
        {"drupal_form_ac.xml", {L"drupal5", L"drupal6", L"drupal7", L"form textfield", L"prop maxlength", L"form managed_file"}},
        {"drupal_menu_ac.xml", {L"topick", L"param page callback", L"type MENU_LOCAL_TASK", L"type MENU_LOCAL_ACTION"}},
    };
    for (const STable& table : aTables)
    {
        Win::CScriptedResponder responder;
        CRowReader reader;
        QM::PluginKit::LoadTable(Win::FromUtf8(std::string(QM_DRUPAL_DATA_FOLDER "/") + table.szFile), &reader,
                                 L"Drupal Plugin");
        EXPECT_TRUE(responder.GetRequests().empty()) << table.szFile << " is well-formed";
        for (const std::wstring& sRow : table.aRows)
            EXPECT_NE(std::find(reader.m_aRows.begin(), reader.m_aRows.end(), sRow), reader.m_aRows.end())
                << table.szFile << ": " << Win::ToUtf8(sRow);
    }
}

} // namespace
