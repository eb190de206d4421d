// The keyword definitions of SQL completion as read from sql_keys.xml: attributes by their
// rules, parameters by kind, the links between them, loops refused, and the shipped file.
#include "tests/integration/mysql/SqlParamsKit.h"

#include "Interface/Base/Exception.h"
#include "Lib/testing/TempFolder.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLKeysHolder.h"
#include "Plugins/MySQL/Components/SQLSemanticParser/SQLQueryStringInterface.h"
#include "Win/CodePage.h"

#include <chrono>
#include <fstream>
#include <future>

namespace SqlParamsTest
{

namespace
{

using VS = std::vector<std::wstring>;

class SqlKeyDefs : public ::testing::Test
{
protected:
    const std::vector<SSQLKeywordDef>& Load(const std::string& sKeywords)
    {
        const std::wstring sPath = m_folder.W() + L"/sql_keys.xml";
        std::ofstream(Win::ToUtf8(sPath)) << "<?xml version=\"1.0\"?>\n<root>" << sKeywords << "</root>\n";
        m_holder.LoadFile(sPath, &m_tables);
        return m_holder.GetDefinitions();
    }
    static SSQLParam* Param(const SSQLKeywordDef& keyword, const std::wstring& sName)
    {
        for (const auto& p : keyword.m_aParams)
            if (p->GetName() == sName)
                return p.get();
        ADD_FAILURE() << "no parameter " << Win::ToUtf8(sName);
        return nullptr;
    }

    QM::Testing::CTempFolder m_folder{"qm_sqlkeys"};
    CTables m_tables;
    CSQLKeysHolder m_holder;
};

} // namespace

TEST_F(SqlKeyDefs, AttributesAreReadByTheirRules)
{
    const auto& a = Load(R"(<keyword name="K">
      <sqlparam name="P1" priority=""/><sqlparam name="P2" priority="2x" absolutly="3"/>
      <sqlparam name="P3" priority="abc" autoinsert="0" needac=""/><sqlparam name="P4" autoinsert="" needac="no"/>
    </keyword>
    <keyword name="T" new="true"><sqlparam name="W"/></keyword>
    <keyword name="S" new=" 1"><sqlparam name="W"/></keyword>
    <keyword name="D" new="1"><sqlparam name="W"/></keyword>
    <other name="X"/>)");
    ASSERT_EQ(a.size(), 4u);
    const SSQLKeywordDef& k = a[0];
    EXPECT_EQ(k.m_sName, L"K");
    EXPECT_EQ(Param(k, L"P1")->GetPriority(), -1);
    EXPECT_EQ(Param(k, L"P2")->GetPriority(), 2);
    EXPECT_EQ(Param(k, L"P2")->GetAbsolutly(), 3);
    EXPECT_EQ(Param(k, L"P3")->GetPriority(), 0);
    EXPECT_EQ(Param(k, L"P4")->GetPriority(), -1);
    EXPECT_EQ(Param(k, L"P1")->GetAbsolutly(), 0);
    EXPECT_TRUE(Param(k, L"P3")->IsAutoInsert()) << "any text sets the flag, 0 too";
    EXPECT_FALSE(Param(k, L"P3")->NeedsAC());
    EXPECT_FALSE(Param(k, L"P4")->IsAutoInsert());
    EXPECT_TRUE(Param(k, L"P4")->NeedsAC());
    // Only the exact "1" makes a document keyword, whose words are document parameters.
    EXPECT_EQ(std::vector<bool>({a[1].m_bDocument, a[2].m_bDocument, a[3].m_bDocument}),
              std::vector<bool>({false, false, true}));
    EXPECT_NE(dynamic_cast<SSQLDocParam*>(a[3].m_aParams[0].get()), nullptr);
    EXPECT_EQ(dynamic_cast<SSQLDocParam*>(a[1].m_aParams[0].get()), nullptr);
    // One keyword object a definition; a document keyword's is of its own class.
    const auto aKeywords = m_holder.GetKeywords();
    ASSERT_EQ(aKeywords.size(), 4u);
    EXPECT_EQ(aKeywords[0]->GetKeyword(), L"K");
    EXPECT_EQ(dynamic_cast<CSQLDocQueryStringInterface*>(aKeywords[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<CSQLDocQueryStringInterface*>(aKeywords[3].get()), nullptr);
}

TEST_F(SqlKeyDefs, ParametersComeByKindAndLinkToTheFirstOfAName)
{
    const auto& a = Load(R"(<keyword name="INSERT INTO">
      <sqlsetlistparam name="SETS" depend="T"/>
      <sqltablenameparam name="T"/>
      <sqlparam name="VALUES" parent="F"><group><controller type="IF_PARSED" value="F"/></group></sqlparam>
      <controller type="IF_PARSED" value="T"/>
      <sqlfieldlistparam name="F" parent="T" depend="T"/>
      <sqlparam name="DUP"/><sqlparam name="DUP" priority="5"/>
      <sqlparam name="USER" parent="DUP"><controller type="IF_NOT_PARSED" value="DUP"/><controller value="NOBODY"/></sqlparam>
      <sqlvalueslistparam name="ROW" depend="F"/><sqltablelistparam name="TL"/>
    </keyword>)");
    ASSERT_EQ(a.size(), 1u);
    VS aOrder;
    for (const auto& p : a[0].m_aParams)
        aOrder.push_back(p->GetName() + L":" + p->GetTypeName());
    EXPECT_EQ(aOrder, (VS{L"VALUES:SSQLParam", L"DUP:SSQLParam", L"DUP:SSQLParam", L"USER:SSQLParam",
                          L"T:SSQLTableNameParam", L"F:SSQLFieldListParam", L"ROW:SSQLValuesListParam",
                          L"TL:SSQLTableListParam", L"SETS:SSQLSetListParam"}));
    const auto& p = a[0].m_aParams;
    // A nested controller is read; one directly under keyword belongs to nobody.
    EXPECT_EQ(p[0]->GetControllers().size(), 1u);
    EXPECT_EQ(p[0]->GetParent(), p[5].get());
    EXPECT_EQ(p[5]->GetParent(), p[4].get()) << "a link across kinds";
    EXPECT_EQ(p[5]->GetDepend(), p[4].get());
    EXPECT_EQ(p[8]->GetDepend(), p[4].get());
    // Two of one name: every link goes to the first; a controller naming nobody is dropped.
    EXPECT_EQ(p[3]->GetParent(), p[1].get());
    EXPECT_EQ(p[3]->GetControllers().size(), 1u);
    EXPECT_EQ(p[3]->GetControllers()[0]->GetWatched(), p[1].get());
    EXPECT_EQ(m_holder.GetRefusedLinks(), 0);
}

// Loops would make completion walk without end: the looping link is refused, the rest stays.
TEST_F(SqlKeyDefs, LoopsAreRefusedAndTheRestLoads)
{
    auto loaded = std::async(std::launch::async,
                             [&]
                             {
                                 Load(R"(<keyword name="A">
      <sqlparam name="X" parent="Z"/><sqlparam name="Y" parent="X"/><sqlparam name="Z" parent="Y"/>
      <sqlparam name="SELF" parent="SELF"/>
      <sqlparam name="P"><controller type="IF_FAILED_CONTROLLER_TEST" value="Q"/></sqlparam>
      <sqlparam name="Q"><controller type="IF_FAILED_CONTROLLER_TEST" value="P"/></sqlparam>
      <sqlparam name="R"><controller type="IF_FAILED_CONTROLLER_TEST" value="R"/></sqlparam>
    </keyword>
    <keyword name="B"><sqlparam name="FINE" parent="ALSO"/><sqlparam name="ALSO"/></keyword>)");
                                 // Every check runs to its end.
                                 for (const auto& p : m_holder.GetDefinitions()[0].m_aParams)
                                     p->TestControllers();
                             });
    ASSERT_EQ(loaded.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "a walk without end";
    loaded.get();
    const auto& a = m_holder.GetDefinitions();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(m_holder.GetRefusedLinks(), 4) << "Z under Y, SELF under itself, Q's controller on P, R's on R";
    const auto& p = a[0].m_aParams;
    EXPECT_EQ(p[0]->GetParent(), p[2].get());
    EXPECT_EQ(p[1]->GetParent(), p[0].get());
    EXPECT_EQ(p[2]->GetParent(), nullptr) << "the link that closes the circle";
    EXPECT_EQ(p[3]->GetParent(), nullptr);
    EXPECT_EQ(p[4]->GetControllers().size(), 1u);
    EXPECT_EQ(p[5]->GetControllers().size(), 0u);
    EXPECT_EQ(p[6]->GetControllers().size(), 0u);
    EXPECT_EQ(a[1].m_aParams[0]->GetParent(), a[1].m_aParams[1].get());
}

TEST_F(SqlKeyDefs, AMissingOrBrokenFileRaisesTheReadersError)
{
    EXPECT_THROW(m_holder.LoadFile(m_folder.W() + L"/none.xml", &m_tables), QM::Base::CException);
    const std::wstring sPath = m_folder.W() + L"/broken.xml";
    std::ofstream(Win::ToUtf8(sPath)) << "<root><keyword name=\"A\"></root";
    EXPECT_THROW(m_holder.LoadFile(sPath, &m_tables), QM::Base::CException);
    EXPECT_TRUE(m_holder.GetDefinitions().empty());
}

TEST_F(SqlKeyDefs, TheShippedFileLoadsWithoutARefusedLink)
{
    m_holder.LoadFile(Win::FromUtf8(QM_SQL_KEYS_FILE), &m_tables);
    const auto& a = m_holder.GetDefinitions();
    EXPECT_EQ(m_holder.GetRefusedLinks(), 0);
    VS aNames;
    bool bDocument = false;
    std::set<std::wstring> kinds, controllers;
    for (const SSQLKeywordDef& keyword : a)
    {
        bDocument = bDocument || keyword.m_bDocument;
        if (!keyword.m_bDocument)
            aNames.push_back(keyword.m_sName);
        for (const auto& p : keyword.m_aParams)
        {
            kinds.insert(p->GetTypeName());
            for (const SSQLControllerInfo& info : p->GetControllerInfos())
                controllers.insert(info.m_sType);
        }
    }
    EXPECT_EQ(aNames, (VS{L"SELECT", L"INSERT INTO", L"REPLACE INTO", L"UPDATE", L"DELETE FROM"}));
    EXPECT_TRUE(bDocument);
    EXPECT_EQ(kinds.size(), 6u) << "every kind of parameter";
    EXPECT_EQ(controllers, (std::set<std::wstring>{L"IF_PARSED", L"IF_NOT_PARSED", L"IF_LIST_SIZE_EQUAL",
                                                   L"IF_LIST_SIZE_GREATER", L"IF_FAILED_CONTROLLER_TEST"}));
}

} // namespace SqlParamsTest
