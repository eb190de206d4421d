#pragma once
// Completion of a Tortel view template's helpers (a document whose path holds ".ctp"): after "$"
// the helper variables of the view's controller ($html, ...), after `$this->` the helper objects
// (Html, ...), after `$this->Html->` or `$html->` the members of the helper's class HtmlHelper.
// The controller is named by the folder below the views folder ("views" or "View", any case).
// One handler per PHP semantic parser of a view, held by its completion manager.
// User-interface thread.

#include "Interface/SyntaxParser/IACManager.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::SyntaxParser
{
class ICSACItemsGetter;
class IReader;
class ISemanticParserBase;
class ISynxDocument;
} // namespace QM::SyntaxParser

class CTortelACItemFactory;
class CTortelHelperStore;

class CTortelViewHelpersACHandler : public QM::SyntaxParser::IACHandler
{
public:
    enum EMode
    {
        NoContext = -1,
        HelperVariables = 0,
        HelperMembers = 1,
        HelperObjects = 2,
    };

    // Raises CCriticalError "Error! No Php Synx!!!" for a document without a PHP semantic parser,
    // and the storage's error when the parser component or the document's reader is missing.
    CTortelViewHelpersACHandler(CTortelACItemFactory* pFactory, CTortelHelperStore* pHelpers,
                                QM::SyntaxParser::ISynxDocument* pDocument, QM::SDK::IApplication* pApp);
    ~CTortelViewHelpersACHandler() override;
    CTortelViewHelpersACHandler(const CTortelViewHelpersACHandler&) = delete;
    CTortelViewHelpersACHandler& operator=(const CTortelViewHelpersACHandler&) = delete;

    bool IsTriggerChar(wchar_t& ch) override { return ch == L'>'; }
    bool AcceptsItem(QM::SyntaxParser::TACItem) override { return false; }
    int GetPriority() override { return 0; }
    bool IsInContext(int x, int y) override;
    void CollectItemsOnChar(QM::SyntaxParser::TACItems& aOut, int x, int y, wchar_t) override { CollectItems(aOut, x, y); }
    void CollectItems(QM::SyntaxParser::TACItems& aOut, int x, int y) override;
    void CollectItemsAfterItem(QM::SyntaxParser::TACItems&, int, int, QM::SyntaxParser::TACItem) override {}
    std::wstring GetName() override { return L"CTortelViewHelpersACHandler"; }

    // The controller a view's path names: the folder after the first path component "views"
    // (compared ignoring case, "/" or "\\" separating), in lower case with its first letter
    // raised; empty when the path has no such folder.
    static std::wstring ControllerOfView(const std::wstring& sPath);

    int GetMode() const { return m_nMode; }
    const std::wstring& GetHelperName() const { return m_sHelper; }
    const std::vector<std::wstring>& GetHelpers() const { return m_aHelpers; }

    int m_nValid = 10;

private:
    QM::SyntaxParser::ICSACItemsGetter* m_pMembers = nullptr;
    CTortelACItemFactory* m_pFactory;
    CTortelHelperStore* m_pHelpers;
    std::shared_ptr<QM::SyntaxParser::ISemanticParserBase> m_pPhp;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;
    QM::SyntaxParser::ISynxDocument* m_pDocument;
    std::vector<std::wstring> m_aHelpers;
    int m_nMode = NoContext;
    std::wstring m_sHelper;
};
