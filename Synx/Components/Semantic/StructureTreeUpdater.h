#pragma once
// The parts of a parser document that copy its semantic parse into the code
// model: after a parse, the members the document's file declares are brought
// in line with the document's semantic tree of one language (for CSS: its
// distinct class and id names) in the code model's tree of that language.
//
// A document open in an editor waits for the user to pause: every parse
// restarts a countdown on the main frame's timer (500 ms, 3000 ms for a style
// sheet) and the model follows once it runs out. A file parsed without an
// editor is copied at each parse.
//
// The copy is taken from the document's structures keeper (its own lock) and
// merged under the tree's lock afterwards: the two locks are never held
// together.
//
// These parts have no thread of their own: a merge of anything but the
// keeper's copy would withdraw the file from every member it declares.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/Component.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class CPhpMember;
class ISemanticParserBase;
class ISynxDocument;
template <class T> class CCodeStructureTree;

class CStructureTreeUpdater : public QM::SDK::IComponent1<ISynxDocument>, public boost::signals2::trackable
{
public:
    // pTarget: the code model's tree the parse goes into (not owned; null: nothing is copied).
    explicit CStructureTreeUpdater(CCodeStructureTree<CPhpMember>* pTarget);
    void InitComponent(ISynxDocument*) override {}
    std::wstring GetComponentName() override { return L"CStructureTreeUpdater"; }
    ~CStructureTreeUpdater() override;
    // Keeps the parser whose tree is copied (weakly) and updates whenever its tree changed.
    virtual void SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser);
    virtual void Update() = 0;

    CCodeStructureTree<CPhpMember>* GetTarget() const { return m_pTarget; }
    // The language of the parser whose tree is copied; empty once it has gone.
    std::wstring GetLanguage() const;

    int m_nValid = 10;

protected:
    std::weak_ptr<ISemanticParserBase> m_pParser;
    CCodeStructureTree<CPhpMember>* m_pTarget;
};

// The common part of the two handlers: the parser document whose keeper holds
// the copies, and the copy itself.
class CSemanticParser2CodeStructureHandlerSimple : public CStructureTreeUpdater
{
public:
    // pRegions: the default regions, for the CSS names (null: a style sheet copies nothing).
    CSemanticParser2CodeStructureHandlerSimple(CCodeStructureTree<CPhpMember>* pTarget, CDefRegions* pRegions);
    // Keeps the document and updates at the end of each of its parses.
    void InitComponent(ISynxDocument* pDocument) override;
    void Update() override;
    // The file whose members the copy replaces.
    virtual std::wstring GetFileName() = 0;

protected:
    // Merges the keeper's copy of the parser's language into the target for the file.
    void CopyToTarget();

    ISynxDocument* m_pDocument = nullptr;
    CDefRegions* m_pRegions;
};

// For a file parsed without an editor: copies at each parse of its document.
class CSemanticParser2CodeStructureHandlerSimpleFile : public CSemanticParser2CodeStructureHandlerSimple
{
public:
    CSemanticParser2CodeStructureHandlerSimpleFile(std::wstring sFileName, CCodeStructureTree<CPhpMember>* pTarget,
                                                   CDefRegions* pRegions);
    // The document's parse-done signal alone drives the update.
    void SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser) override;
    std::wstring GetFileName() override { return m_sFileName; }

private:
    std::wstring m_sFileName;
};

// For a document open in an editor: each parse restarts the countdown, the copy
// runs when it ends.
class CSemanticParser2CodeStructureHandlerOnTimer : public CSemanticParser2CodeStructureHandlerSimple,
                                                    public QM::Base::ITimerHandler
{
public:
    CSemanticParser2CodeStructureHandlerOnTimer(ISynxDocument* pDocument, CCodeStructureTree<CPhpMember>* pTarget,
                                                QM::SDK::IApplication* pApplication, int nPeriodMs,
                                                CDefRegions* pRegions);
    ~CSemanticParser2CodeStructureHandlerOnTimer() override;

    void SetSemanticParser(std::shared_ptr<ISemanticParserBase> pParser) override;
    // Starts the countdown again; without a main frame to count on, copies at once.
    void Update() override;
    // The document's path.
    std::wstring GetFileName() override;

    void OnTimer() override;
    Win::UINT GetPeriod() override { return static_cast<Win::UINT>(m_nPeriodMs); }
    std::wstring GetName() override { return L"CSOnTimer"; }

    int GetPeriodMs() const { return m_nPeriodMs; }

private:
    // The main frame's timer controller now; null without a frame.
    QM::Base::ITimerController* Timers() const;

    QM::SDK::IApplication* m_pApplication;
    int m_nPeriodMs;
};

} // namespace QM::SyntaxParser
