#pragma once
// Theme hooks in PHP code: inside the arguments of theme( the list offers the hooks that the
// open project's functions serve (a theme's name and "_", or "theme_", then the hook), and the
// function-help tooltip of such a call shows the signatures of those functions, the parameter
// under the caret in bold, counted from the call's second argument (the first is the hook).
// User-interface thread only.

#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/SynxStructures.h"
#include "Plugins/Drupal/Components/DrupalCompletion.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class CFunctionsTree;
}

namespace Drupal
{

class CDrupalComponent;

// The function-name prefixes of the open project's themes: each sub-folder of the themes folder
// beside the project file, in the order the folder lists them, with "_" after it, then
// "theme_". None at all without an open project.
std::vector<std::wstring> GetThemePrefixes(QM::SDK::IApplication* pApp);

// Which range of a call holds the position: its parentheses (completion) or the name and the
// parentheses (the tooltip).
enum class EThemeCallRange
{
    Arguments,
    Whole
};

// The innermost call of the tree whose range holds the position, both ends included: among the
// children of the current call the first that holds it, and so on down; the tree's root (the
// empty call) when no call does.
QM::SyntaxParser::SFunctionCall FindInnermostNode(const QM::SyntaxParser::CFunctionsTree& tree,
                                                  const QM::Base::CTextPoint& pt, EThemeCallRange range);

// A hook: "'name', " over the text between the nearest "(" before the caret and the caret (and
// the rest of a quoted word begun there).
class CDrupalThemesACItem final : public CDrupalWordACItem
{
public:
    using CDrupalWordACItem::CDrupalWordACItem;
    std::wstring GetTypeText2() override { return L"Theme"; }
    std::wstring GetInsertText() override { return L"'" + m_sName + L"', "; }
    void Apply() override;
};

class CDrupalThemesACHandler final : public QM::SyntaxParser::IACHandler
{
public:
    explicit CDrupalThemesACHandler(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

    // "(" typed right after the word theme in PHP code of the active view.
    bool IsTriggerChar(wchar_t& ch) override;
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 10; }
    // Inside the parentheses of a theme( call in PHP code: the call the last parse found there,
    // or, while the parse has not caught up with what was just typed, "theme(" and at most a
    // quote and a word before the position on its line.
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int, int, wchar_t) override { Collect(aOut); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int, int) override { Collect(aOut); }
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems& aOut, int, int, QM::SyntaxParser::TACItem) override
    {
        Collect(aOut);
    }
    std::wstring GetName() override { return L"CDrupalThemesACHandler"; }

private:
    // The items anew: every top-level function of the project's code model that begins with a
    // prefix gives the rest of its name, once per prefix it begins with.
    void Collect(QM::SyntaxParser::TACItems& aOut);

    QM::SDK::IApplication* m_pApp;
    std::vector<std::shared_ptr<CDrupalThemesACItem>> m_aItems;
};

class CDrupalThemeToolTip final : public QM::SyntaxParser::IFunctionToolTipHandler
{
public:
    explicit CDrupalThemeToolTip(QM::SDK::IApplication* pApp) : m_pApp(pApp) {}

    int GetPriority() override { return 10; }
    // True inside a theme( call (its name or its parentheses; only the parentheses when
    // bStrict); builds the text. Outside one the last text stays.
    bool IsInCall(int x, int y, bool bStrict) override;
    std::wstring GetOwnerClass(int, int) override { return {}; }
    std::wstring GetToolTip() override { return m_sToolTip; }
    // Just after the first comma between the call's "(" and the position (the parameters are
    // counted from there), else the "(".
    QM::Editor::CTextIterator GetCallStart() override;

    // The signature lines of the hook's functions with parameter nBold (-1: none) in bold.
    static std::wstring BuildToolTip(QM::SDK::IApplication* pApp, const std::wstring& sHook, int nBold);

private:
    QM::SDK::IApplication* m_pApp;
    QM::SyntaxParser::SFunctionCall m_call;
    QM::Base::CTextPoint m_ptAt;
    std::wstring m_sToolTip;
};

// Fills the plug-in's theme completion and theme tooltip slots.
void InitThemeFeature(CDrupalComponent& component);

} // namespace Drupal
