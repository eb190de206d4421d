#pragma once
// For the formatter tests: the parser component with its own document manager and format
// options over a headless host, and its code formatter ready to format texts.

#include "tests/integration/synx/cf/CfTestSupport.h"

#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SyntaxParser/ISemanticCodeFormater.h"
#include "Synx/Components/Cf/CFOptionTable.h"
#include "Synx/Components/Cf/CFOptions.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/SynxDocument/Factories/SynxDocumentManager.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CfTest
{

using TFormatOptions = std::vector<std::pair<const wchar_t*, int>>;

// A row of a formatter table: the options set for it, the text and what it becomes.
struct SFormatCase
{
    const char* szName;
    int nLanguage;
    TFormatOptions options;
    std::wstring sInput;
    std::wstring sExpected;
    int nBase = 0;
};

class CFormatterFixture : public CCfFixture
{
protected:
    void SetUp() override
    {
        CCfFixture::SetUp();
        m_pComponent = std::make_unique<QM::SyntaxParser::CParserComponent>();
        auto* pManager = dynamic_cast<QM::SyntaxParser::CSynxDocumentManager*>(m_pComponent->GetSynxDocManager());
        ASSERT_NE(pManager, nullptr);
        pManager->Init(nullptr);
        m_pComponent->GetCFOptions().Init(&App(), m_pComponent->GetSemanticCodeFormater());
        m_pComponent->InitSemanticCodeFormater();
    }
    void TearDown() override
    {
        m_pComponent.reset();
        CCfFixture::TearDown();
    }

    QM::SyntaxParser::ISemanticCodeFormater& CodeFormatter() { return *m_pComponent->GetSemanticCodeFormater(); }
    QM::SyntaxParser::CCFOptions& Options() { return m_pComponent->GetCFOptions(); }

    // Every option back to its default, then the given ones.
    void SetOptions(std::initializer_list<std::pair<const wchar_t*, int>> options = {})
    {
        for (const QM::SyntaxParser::SCFOption& option : QM::SyntaxParser::g_aCFOptions)
            Variable(option.m_szKey)->SetInt(option.m_nDefault);
        for (const auto& [szKey, nValue] : options)
            Variable(szKey)->SetInt(nValue);
    }
    // Every on/off option on.
    void SetAllOptions()
    {
        SetOptions();
        for (const QM::SyntaxParser::SCFOption& option : QM::SyntaxParser::g_aCFOptions)
            if (!option.m_bNumber)
                Variable(option.m_szKey)->SetInt(1);
    }
    // Formats a row's text with its options (the others at their defaults).
    std::wstring Run(const SFormatCase& c)
    {
        SetOptions();
        for (const auto& [szKey, nValue] : c.options)
            Variable(szKey)->SetInt(nValue);
        return CodeFormatter().FormatText(c.sInput, c.nLanguage, c.nBase);
    }
    // Every row gives its text, and formatting that again changes nothing.
    void RunTable(const std::vector<SFormatCase>& aCases)
    {
        for (const SFormatCase& c : aCases)
        {
            const std::wstring sOnce = Run(c);
            EXPECT_EQ(Win::ToUtf8(sOnce), Win::ToUtf8(c.sExpected)) << c.szName;
            EXPECT_EQ(Win::ToUtf8(CodeFormatter().FormatText(sOnce, c.nLanguage, c.nBase)), Win::ToUtf8(sOnce))
                << c.szName << " (formatted twice)";
        }
    }
    QM::SDK::IPreferenceVariable* Variable(const wchar_t* szKey)
    {
        QM::SDK::IPreferenceVariable* pVariable = App().GetASManager()->GetVariable(szKey);
        EXPECT_NE(pVariable, nullptr) << Win::ToUtf8(szKey);
        return pVariable;
    }

    std::unique_ptr<QM::SyntaxParser::CParserComponent> m_pComponent;
};

} // namespace CfTest
