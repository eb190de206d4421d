#pragma once
// A style text split into its declarations, as the CSS pane lists them and writes them back into
// the file when the user edits a rule: the declarations are cut at each ";" outside quotes,
// parentheses and comments (a data URI in url(...) keeps its own), the name is the text before the
// first ":" and the value everything after it as written, blanks and "!important" included.

#include <memory>
#include <string>

namespace QM::PagePeek
{

class CBufferCSSContent;
class CBufferCSSRule;

class CCSSUtil
{
public:
    class CCSSTextSplitHandler
    {
    public:
        virtual ~CCSSTextSplitHandler() = default;
        // nIndex: the declaration's number among the text's non-empty pieces, from 0 (a piece
        // without a name and a value keeps its number and is not handed on).
        virtual void OnDeclaration(const std::wstring& sName, const std::wstring& sValue, bool bImportant,
                                   int nIndex) = 0;
    };

    // The important flag is the exact, lower-case "!important" anywhere in the declaration.
    static void SplitDeclarations(const std::wstring& sText, CCSSTextSplitHandler& handler);
};

// Each declaration becomes one of the rule's, with its name and value.
class CBufferCSSTextSplitHandler : public CCSSUtil::CCSSTextSplitHandler
{
public:
    CBufferCSSTextSplitHandler(std::shared_ptr<CBufferCSSRule> pRule, CBufferCSSContent* pContent)
        : m_pRule(std::move(pRule)), m_pContent(pContent)
    {
    }
    void OnDeclaration(const std::wstring& sName, const std::wstring& sValue, bool bImportant, int nIndex) override;
    CBufferCSSContent* GetContent() const { return m_pContent; }

private:
    std::shared_ptr<CBufferCSSRule> m_pRule;
    CBufferCSSContent* m_pContent;
};

} // namespace QM::PagePeek
