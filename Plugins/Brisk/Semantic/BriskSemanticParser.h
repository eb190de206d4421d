#pragma once
// Reads a Brisk PHP file's regions for what the framework's completion and navigation need and
// the PHP code model does not know: the classes declared and the layout each gives itself, the
// behaviours a class declares in behaviors() or attaches with attachBehavior(), the class of a
// variable that takes a widget(...) or beginWidget(...) result (written into the PHP parser's
// tree, so that the PHP completion lists its members), and the first string after the file's
// last render(...) or setPathOfAlias(...) call. At the end of each pass the file's facts go to
// the keepers.
//
// It is a background consumer of the document's parser, joined after the document's own
// semantic parsers, so that the PHP tree of the pass is built before it reads the first region.
// Every pass hands it the whole document from its start (it asks for no narrower one), the
// passes after an edit too: each one gathers the file as it now stands.

#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Lib/pluginkit/BackgroundConsumerLink.h"
#include "Lib/pluginkit/DocumentPathFollower.h"
#include "Plugins/Brisk/Components/BriskBehaviors.h"
#include "Plugins/Brisk/Components/BriskProjectData.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CDefRegions;
class IReader;
class ISemanticParserBase;
class ISynRegion;
class ISynxDocument;
} // namespace QM::SyntaxParser

namespace Brisk
{

class CBriskSemanticParser : public QM::SyntaxParser::IStateRegionHandler,
                             public QM::SDK::IComponent1<QM::SyntaxParser::ISynxDocument>
{
public:
    CBriskSemanticParser(QM::SyntaxParser::CDefRegions* pDefRegions, CBriskBehaviorsKeeper* pBehaviorsKeeper,
                         CBriskViewsKeeper* pViewsKeeper);
    ~CBriskSemanticParser() override;
    CBriskSemanticParser(const CBriskSemanticParser&) = delete;
    CBriskSemanticParser& operator=(const CBriskSemanticParser&) = delete;

    // IStateRegionHandler
    void Attach(std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool OnParseBegin(const QM::SyntaxParser::SChangedRange& range, std::shared_ptr<QM::SyntaxParser::IReader> pReader) override;
    bool MayAccept(const QM::SyntaxParser::SChangedRange& range) override;
    void OnParseEnd() override;
    void OnParseDone() override {}
    bool OnRegion(const QM::SyntaxParser::SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CBriskSemanticParser"; }
    // PHP code only: the pass skips the regions of comments and of the file's other languages
    // without a call each. A comment inside a statement thus leaves the statement as it was read.
    bool ReadsRegion(const QM::SyntaxParser::ISynRegion* pRegion) override;

    // IComponent1: keeps the document, its PHP semantic parser and reader, and joins its
    // parser's background consumers (the storage's error for a missing part).
    void InitComponent(QM::SyntaxParser::ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CBriskSemanticParser"; }

    // The receiver in front of an attachBehavior call named at (x, y), read back over at most the
    // two lines above: "$this->owner ->" gives "$this->owner"; empty when there is none on them.
    static std::wstring ExtractReceiver(QM::SyntaxParser::IReader& reader, int x, int y);

    enum EState : int
    {
        Idle = 0,
        AfterVariable = 1,
        AttachName = 2,
        AttachClass = 3,
        AttachNew = 4,
        WidgetArgument = 5,
        RenderArgument = 6,
        BehaviorsMethod = 9,
        BehaviorsArray = 10,
        BehaviorValue = 11,
        BehaviorValueCall = 12,
        BehaviorOptions = 13,
        BehaviorOptionValue = 14,
        BehaviorClassValue = 15,
        BehaviorOptionCall = 16,
        LayoutName = 17,
        LayoutValue = 18,
    };

private:
    enum EKind : int
    {
        Other,
        ClassName,
        VarName,
        VarDollar,
        FunctionName,
        FunctionCall,
        Word,
        Keyword,
        String,
        StringStart,
        OpenBracket,
        CloseBracket,
        Comma,
        Semicolon,
        DoubleArrow,
        Assignment,
        New,
    };
    EKind KindOf(const QM::SyntaxParser::ISynRegion* pRegion) const;
    bool IsFunctionNode(const QM::SyntaxParser::ISynRegion* pRegion) const;
    bool IsVarNode(const QM::SyntaxParser::ISynRegion* pRegion) const;

    std::wstring RawText(const QM::SyntaxParser::SStateRegion& region) const;
    std::wstring Trimmed(const QM::SyntaxParser::SStateRegion& region) const;
    // The trimmed text is sWord; a region on one line too narrow to hold it is not read at all (a
    // pass meets many names, few of them one looked for).
    bool TrimmedIs(const QM::SyntaxParser::SStateRegion& region, std::wstring_view sWord) const;
    bool MayHold(const QM::SyntaxParser::SStateRegion& region, std::size_t nChars) const;
    wchar_t LastChar(const QM::SyntaxParser::SStateRegion& region) const;
    void ResetPass();
    void AddClassBehavior(const std::wstring& sName, const std::wstring& sClass);
    void AddBehavior(const std::wstring& sClass);
    void AddVariableBehavior(const QM::SyntaxParser::SStateRegion& region);
    void SetWidgetClass(const QM::SyntaxParser::SStateRegion& region);

    QM::SyntaxParser::CDefRegions* m_pDefRegions = nullptr;
    QM::SyntaxParser::ISemanticParserBase* m_pPhpParser = nullptr;
    QM::SyntaxParser::ISynxDocument* m_pDocument = nullptr;
    std::wstring m_sClass;
    std::wstring m_sAttachTarget;
    std::wstring m_sBehaviorKey;
    std::array<int, 4> m_rcVariable{};
    std::wstring m_sAssignedVar;
    std::vector<std::wstring> m_aRenderNames;
    TBriskLayouts m_mapLayouts;
    std::vector<std::wstring> m_aClasses;
    int m_nDepth = 0;
    std::wstring m_sBehaviorName;
    int m_nState = Idle;
    TBriskBehaviorMap m_mapClassBehaviors;
    TBriskBehaviorMap m_mapTargetBehaviors;
    CBriskBehaviorsKeeper* m_pBehaviorsKeeper = nullptr;
    CBriskViewsKeeper* m_pViewsKeeper = nullptr;
    std::shared_ptr<QM::SyntaxParser::IReader> m_pReader;

    // The region kinds, taken once from the definitions (compared by identity): an open-addressed
    // table, as every region of a pass is looked up in it.
    static constexpr std::size_t kKindSlots = 64;
    static std::size_t SlotOf(const QM::SyntaxParser::ISynRegion* pKind);
    std::array<std::pair<const QM::SyntaxParser::ISynRegion*, EKind>, kKindSlots> m_kinds{};
    std::vector<const QM::SyntaxParser::ISynRegion*> m_aComments;
    const QM::SyntaxParser::ISynRegion* m_pFunctionNameKind = nullptr;
    const QM::SyntaxParser::ISynRegion* m_pGlobalFunctionNameKind = nullptr;
    const QM::SyntaxParser::ISynRegion* m_pVarNameKind = nullptr;
    const QM::SyntaxParser::ISynRegion* m_pGlobalVarNameKind = nullptr;
    // The PHP parser built its tree in this pass (it declines some passes after an edit, and
    // then holds no tree of this text): only then is the tree read or written.
    std::atomic<bool> m_bTreeOfThisPass{false};
    boost::signals2::scoped_connection m_treeChanged;
    QM::PluginKit::CBackgroundConsumerLink m_link;
    QM::PluginKit::CDocumentPathFollower m_path;
};

} // namespace Brisk
