#pragma once
// The parser document of one text: a store of the components that work on that text (the
// parser, the reader, the colorizer, the per-language parsers and managers), bound to the
// host editor document. It forwards every edit of the host's buffer to the parser as it
// happens, parses the whole text on the first timer tick after it was opened, once more after
// a pause that follows undo or redo steps, and at once when the whole text was replaced.
// User-interface thread only.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/Component.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/buffer/TextPoint.h"
#include "Synx/Components/Semantic/ParsedPart.h"
#include "Synx/Components/SynxDocument/CodeFormater.h"
#include "Synx/Components/SynxDocument/SynxStructuresKeeper.h"

#include <boost/signals2/connection.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}
namespace QM::Editor
{
class IDocBuffer;
}

namespace QM::SyntaxParser
{

class CSimpleReader;
class IParser;

// The main frame's timers; null without a frame.
QM::Base::ITimerController* TimersOf(QM::SDK::IApplication* pApp);

class CSynxDocument : public ISynxDocument,
                      public QM::Base::ITimerHandler,
                      public IParsedPartHolder
{
public:
    // A document of an editor document; pApp gives the timers (none without it).
    explicit CSynxDocument(QM::SDK::IApplication* pApp = nullptr);
    // A document of a file no view shows.
    CSynxDocument(const std::wstring& sFileName, QM::SDK::IApplication* pApp);
    ~CSynxDocument() override;
    CSynxDocument(const CSynxDocument&) = delete;
    CSynxDocument& operator=(const CSynxDocument&) = delete;

    // The component storage. A component's name is fixed: it is asked once, when the component
    // is added, and not again at every look-up (the parsers of a project's run look up the
    // reader, the parser and the semantic parsers of each of thousands of files by name). Kept
    // with the components in one block of room rather than a list node each.
    void AddComponent(ComponentPtr pComponent) override;
    void RemoveComponent(const std::wstring& sName) override;
    ComponentPtr GetComponent(const std::wstring& sName) override;
    std::vector<ComponentPtr> GetComponents(const std::wstring& sName) override;
    std::size_t GetComponentCount() const { return m_aParts.size(); }

    // ISynxDocument.
    std::wstring GetFactoryName() override { return m_sFactoryName; }
    void SetFactoryName(const std::wstring& sName) override { m_sFactoryName = sName; }
    std::wstring GetFileName() override { return m_sFileName; }
    std::wstring GetPathName() override { return m_sFileName; }
    // CCriticalError "SynxDocument already connected" while attached.
    void Attach(QM::SDK::IDocument* pHost) override;
    QM::SDK::IDocument* GetDocument() override { return m_pHost; }
    void Detach() override;
    // Stops the timer and the parser's background pass, detaches and releases every component,
    // the last added first.
    void Close() override;
    // Parses, then tells the held parsed part (HoldParsedPart) and the slots of sigParsed.
    void Parse(bool bFull) override;
    bool HoldParsedPart(std::weak_ptr<IParsedPart> pPart) override;
    // Adds the empty semantic parser when there is no semantic parser, initialises every
    // component in the order they were added, then lets the structures keeper follow the text.
    void InitComponents() override;
    void SetParseDelay(int nMs) override { m_nParseDelay = nMs; }
    void SetUserData(std::shared_ptr<void> pData) override { m_pUserData = std::move(pData); }
    std::shared_ptr<void> GetUserData() override { return m_pUserData; }
    std::shared_ptr<CSimpleReader> GetReader() { return m_pReader; }
    ISynxStructuresKeeper* GetStructuresKeeper() override { return &m_keeper; }
    std::vector<std::shared_ptr<ISemanticParserBase>> GetSemanticParsers() override;
    std::shared_ptr<ISemanticParserBase> GetSemanticParser(const std::wstring& sLanguage) override;
    // Asks the structures keeper which language the text has at pt.
    std::shared_ptr<ISemanticParserBase> GetSemanticParserAt(const QM::Base::CTextPoint& pt) override;
    ICodeFormater* GetCodeFormater() override { return &m_formater; }
    // Adds a CommonSemanticBracketParser named sName; like every component it starts working
    // when the document initialises its components.
    void AddBracketParser(const std::vector<ISynRegion*>& aOpenKinds, const std::vector<ISynRegion*>& aCloseKinds,
                          const std::wstring& sLanguage, const std::wstring& sName) override;

    // Puts the document's timer on the main frame's timers; again restarts the countdown.
    void StartTimer();

    // ITimerHandler.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return static_cast<Win::UINT>(m_nPeriod); }
    std::wstring GetName() override { return L"SynxDocument"; }

    int GetParseDelay() const { return m_nParseDelay; }
    // Every component in the order it was added (the order they are initialised in).
    std::vector<ComponentPtr> GetAllComponents() const;
    bool IsFullParsePending() const { return m_bFullParse; }

private:
    // Lets the components go one by one, the first added first (bLastFirst: the last first),
    // each out of the list before it goes.
    void ReleaseAll(bool bLastFirst) noexcept;
    // Calls fn(itPart) for each component of that name, in order, until it answers true.
    template <class F> void ForEachNamed(const std::wstring& sName, F&& fn);
    // The "IParser" component as a parser; null when that component is no parser.
    // CCriticalError when there is no such component.
    std::shared_ptr<IParser> FindParser();
    void StopTimer() noexcept;
    QM::Editor::IDocBuffer* HostBuffer();

    void OnHostClosing(QM::SDK::IDocument* pHost);
    // Repaints the lines where the keeper's code areas began or ended otherwise after a pass.
    void RedrawChangedAreas() noexcept;
    void OnHostPathChanged(QM::SDK::IDocument* pHost, const std::wstring& sOldPath);
    void OnBeforeDelete(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to, std::wstring sText);
    void OnAfterDelete();
    // A large whole text deleted (the buffer is empty now) or inserted (it was empty before).
    void OnAfterDeleteAll();
    void OnAfterInsertAll();
    void OnAfterInsert(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to,
                       const std::wstring& sText);
    void OnBeforeUndoRedo();
    void OnAfterUndoRedo();
    void OnAfterTextReset();
    // Runs an edit or timer entry point: a parse error is written to the log, never passed
    // to the code that changed the text or to the timer loop.
    template <class F> void Guarded(const char* sWhere, F&& fn) noexcept;

    // A component with its name (empty for a null one).
    struct SPart
    {
        std::wstring sName;
        ComponentPtr pComponent;
    };
    // In the order they were added.
    std::vector<SPart> m_aParts;
    static constexpr std::size_t kComponentsRoom = 16;
    QM::SDK::IDocument* m_pHost = nullptr;
    std::wstring m_sFileName;
    std::wstring m_sFactoryName;
    QM::Base::CTextPoint m_deleteStart;
    QM::Base::CTextPoint m_deleteEnd;
    std::wstring m_sDeleteText;
    // The deletion being made empties a large text.
    bool m_bDeletingAll = false;
    // The edit the buffer reported, forwarded to the parser when the buffer's change ends.
    enum class EPending
    {
        None,
        Insert,
        Delete,
        InsertAll,
        DeleteAll
    };
    EPending m_ePending = EPending::None;
    QM::Base::CTextPoint m_insertStart;
    QM::Base::CTextPoint m_insertEnd;
    std::wstring m_sInsertText;
    QM::SDK::IApplication* m_pApp = nullptr;
    std::vector<boost::signals2::connection> m_aConnections;
    int m_nPeriod = 1;
    // Whether the timer controller holds this document (user-interface thread only).
    bool m_bTimerAdded = false;
    int m_nParseDelay = 2000;
    bool m_bFullParse = true;
    // An undo or redo step is running: the parser's edit bracket is open.
    bool m_bInUndoRedo = false;
    std::shared_ptr<CSimpleReader> m_pReader;
    std::shared_ptr<void> m_pUserData;
    // Told of each parse before the slots of sigParsed.
    std::weak_ptr<IParsedPart> m_pParsedPart;
    CSynxStructuresKeeper m_keeper;
    CCodeFormater m_formater{this};
};

} // namespace QM::SyntaxParser
