#pragma once
// Stand-ins for the per-document parts whose own classes come with the semantic parsers, the
// completion, auto-fill, comment and function-help handlers, the validators, the file-browser
// handlers and the code-structure feeders. Each stands where its part will stand, under the
// component name the part will have, so that every parser document holds its components in
// their final order and the code that looks them up by name already finds them.

#include "Interface/Base/Exception.h"
#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/ICodeFormater.h"
#include "Interface/SyntaxParser/ICommentManager.h"
#include "Interface/SyntaxParser/IFunctionHelpTTManager.h"
#include "Interface/SyntaxParser/IHighlightManager.h"
#include "Interface/SyntaxParser/ISemanticParserBase.h"
#include "Lib/SynxStructures/CacheTrees.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{

class ISynxDocument;

// What a stand-in will be: its class, then what it was made with (a tree, a period...).
class CPlaceholderPart
{
public:
    CPlaceholderPart(std::wstring sClass, std::wstring sDetail);
    virtual ~CPlaceholderPart() = default;

    const std::wstring& GetClassName() const { return m_sClass; }
    const std::wstring& GetDetail() const { return m_sDetail; }
    // The class, then the detail after a blank when there is one.
    std::wstring Describe() const;

private:
    std::wstring m_sClass;
    std::wstring m_sDetail;
};

class CPlaceholderComponent : public QM::SDK::IComponent1<ISynxDocument>, public CPlaceholderPart
{
public:
    CPlaceholderComponent(std::wstring sClass, std::wstring sName, std::wstring sDetail = {});

    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return m_sName; }

private:
    std::wstring m_sName;
};

// A per-document manager (completion, auto-fill) that keeps the handlers registered with it, in
// registration order.
class CPlaceholderManager : public CPlaceholderComponent
{
public:
    using CPlaceholderComponent::CPlaceholderComponent;

    void AddHandler(std::shared_ptr<CPlaceholderComponent> pHandler) { m_aHandlers.push_back(std::move(pHandler)); }
    const std::vector<std::shared_ptr<CPlaceholderComponent>>& GetHandlers() const { return m_aHandlers; }

private:
    std::vector<std::shared_ptr<CPlaceholderComponent>> m_aHandlers;
};

// A completion handler that offers nothing and is never in context.
class CPlaceholderACHandler : public IACHandler, public CPlaceholderPart
{
public:
    using CPlaceholderPart::CPlaceholderPart;
    bool IsTriggerChar(wchar_t&) override { return false; }
    bool AcceptsItem(TACItem) override { return false; }
    int GetPriority() override { return 0; }
    bool IsInContext(int, int) override { return false; }
    void CollectItemsOnChar(TACItems&, int, int, wchar_t) override {}
    void CollectItems(TACItems&, int, int) override {}
    void CollectItemsAfterItem(TACItems&, int, int, TACItem) override {}
    std::wstring GetName() override { return GetClassName(); }
};

// Handlers of the comment, function-help and pair-highlight managers that act on nothing yet.
class CPlaceholderCommentHandler : public ICommentHandler, public CPlaceholderPart
{
public:
    using CPlaceholderPart::CPlaceholderPart;
    bool CommentLines(QM::Editor::IViewEdit*) override { return false; }
    bool CommentLinesByLine(QM::Editor::IViewEdit*) override { return false; }
    void UncommentLines(QM::Editor::IViewEdit*) override {}
    bool IsInComment(const QM::Base::CTextPoint*) override { return false; }
};

class CPlaceholderFunctionHandler : public IFunctionToolTipHandler, public CPlaceholderPart
{
public:
    using CPlaceholderPart::CPlaceholderPart;
    int GetPriority() override { return 0; }
    bool IsInCall(int, int, bool) override { return false; }
    std::wstring GetOwnerClass(int, int) override { return {}; }
    std::wstring GetToolTip() override { return {}; }
    // Asked only after IsInCall answered true, which a stand-in never does.
    QM::Editor::CTextIterator GetCallStart() override
    {
        throw QM::Base::CCriticalError(L"No call", __LINE__, __FILE__);
    }
};

class CPlaceholderHighlightHandler : public IHighlightHandler, public CPlaceholderPart
{
public:
    using CPlaceholderPart::CPlaceholderPart;
    std::vector<SHighlightRange> GetPairs(const QM::Base::CTextPoint&) override { return {}; }
    QM::SDK::SPrefColor GetHighlightColors() override { return {}; }
    int GetHighlightFont() override { return 0; }
};

// The semantic parser of a language still to come, as the pair highlight and the bracket
// validator see it: only its language. It is never a component of the document (which so has
// no semantic parser of that language yet); the handler holds it alone.
class CPlaceholderSemanticParser : public ISemanticParserBase
{
public:
    explicit CPlaceholderSemanticParser(std::wstring sLanguage) : m_sLanguage(std::move(sLanguage)) {}
    void InitComponent(ISynxDocument*) override {}
    tree<SSemanticTreeNode>* GetSemanticTree() override { return &m_tree; }
    std::wstring GetLanguage() override { return m_sLanguage; }

private:
    std::wstring m_sLanguage;
    CSemanticTree m_tree;
};

// A format of the document's code formatter, under the class it will be.
class CPlaceholderFormat : public ICodeFormaterHandler
{
public:
    explicit CPlaceholderFormat(std::wstring sClass) : m_sClass(std::move(sClass)) {}
    void Format(std::wstring&, int) override {}
    void FormatRange(int, int, int, int, std::wstring&, int, int) override {}
    int IsApplicable(int, int, int, int) override { return 0; }
    void Prepare(int, int, int, int, const std::wstring&) override {}
    const std::wstring& GetClassName() const { return m_sClass; }

private:
    std::wstring m_sClass;
};

// Appends a format to the document's code formatter.
void AppendCodeFormat(const std::shared_ptr<ISynxDocument>& pDocument, const std::wstring& sFormat);
// The classes of the formats of the document's code formatter, in order.
std::vector<std::wstring> GetCodeFormats(ISynxDocument* pDocument);

} // namespace QM::SyntaxParser
