#pragma once
// What Ctrl+click can navigate to: each handler recognises its kind of target at a point of
// the view and goes there on the click.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IPathNavigator.h"
#include "Interface/SyntaxParser/IParserComponent.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace QM::SyntaxParser
{
class CPhpMember;
template <class T> class CCodeStructureTree;
} // namespace QM::SyntaxParser

namespace QM::Editor
{

class IViewEdit;

// Every member of the code-model tree named exactly sName, one record per place that declares
// it in a file (places without a file are left out), in the tree's order; read under the
// tree's lock, since the project's parse may change it meanwhile.
std::vector<QM::SyntaxParser::SSymbolData>
FindSymbolDefinitions(QM::SyntaxParser::CCodeStructureTree<QM::SyntaxParser::CPhpMember>* pTree,
                      const std::wstring& sName);

class CCtrlMouseHandler
{
public:
    explicit CCtrlMouseHandler(IViewEdit* pView);
    virtual ~CCtrlMouseHandler() = default;
    CCtrlMouseHandler(const CCtrlMouseHandler&) = delete;
    CCtrlMouseHandler& operator=(const CCtrlMouseHandler&) = delete;

    // Whether there is a target at the client point; remembers it (range and text). A failure
    // on the way (no parser document, a bad escape) answers false.
    virtual bool CheckPosition(int x, int y);
    // The same check at a document position (the caret, for "Go To Link").
    virtual bool CheckAt(const CTextIterator& at) = 0;
    // The text found by the last check, for the link highlight.
    virtual SDocRange GetRange() { return m_range; }
    // Goes to what the last successful check found.
    virtual bool Execute() = 0;
    virtual void Reset() {}

    const std::wstring& GetText() const { return m_sText; }

protected:
    IViewEdit* m_pView;
    SDocRange m_range;
    std::wstring m_sText;
};

// A quoted path or address ("lib/a.php", 'https://…', (page.html)): opened through the
// application's path navigator, which never hands a script or program to the desktop.
class CPathCMHandler : public CCtrlMouseHandler
{
public:
    using CCtrlMouseHandler::CCtrlMouseHandler;
    bool CheckAt(const CTextIterator& at) override;
    bool Execute() override;

    const QM::SDK::CFileLink& GetTarget() const { return m_target; }

private:
    QM::SDK::CFileLink m_target;
};

// A PHP or JavaScript name that the project's code model declares: the click runs "Go To
// Definition", which works from the caret that the Ctrl press put on the word.
class CSymbolCMHandler : public CCtrlMouseHandler
{
public:
    using CCtrlMouseHandler::CCtrlMouseHandler;
    // The word at the position, else a quoted class or function name around it.
    bool CheckAt(const CTextIterator& at) override;
    bool Execute() override;

    const std::vector<QM::SyntaxParser::SSymbolData>& GetSymbols() const { return m_aSymbols; }

private:
    bool WordTest(const CTextIterator& at);
    bool QuotedNameTest(const CTextIterator& at);

    std::vector<QM::SyntaxParser::SSymbolData> m_aSymbols;
};

// A CSS class name: opens the page or style sheet that defines it, or, when several do, lets
// the user choose once the mouse button is up.
class CClassCMHandler : public CCtrlMouseHandler
{
public:
    explicit CClassCMHandler(IViewEdit* pView);
    bool CheckAt(const CTextIterator& at) override;
    bool Execute() override;

    const std::vector<QM::SDK::CFileLink>& GetTargets() const { return m_aTargets; }
    bool IsChoosing() const { return m_nChoose != 0; }
    // The choice among several targets; runs when the window reports the button released.
    void OnButtonReleased();

private:
    QM::SDK::CFileLink m_target;
    std::vector<QM::SDK::CFileLink> m_aTargets;
    int m_nChoose = 0;
    boost::signals2::scoped_connection m_released;
};

} // namespace QM::Editor
