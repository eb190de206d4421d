#pragma once
// The search loop over the texts a storage hands out: from the selection to the end of the
// text, once round from its beginning back to where the pass began, then on to the next text.
// The one-step searchers (find and replace, next and previous) select the match they find and
// say when the pass has come back to its start.

namespace QM::Find
{

class CBufferStorage;
class CExpressionError;
class CFinder;
class CFindText;
class CSearchPass;
class CSearchResults;

class CFindBase
{
public:
    // CAccessViolation when the finder or the pass record is not alive.
    CFindBase(CFinder* pFinder, CSearchPass* pPass);
    virtual ~CFindBase() = default;
    CFindBase(const CFindBase&) = delete;
    CFindBase& operator=(const CFindBase&) = delete;

    // Takes the start position (and, at the start of a pass, the initial point).
    virtual bool Begin(int& nPosition);
    // Leaves the current text; true when no text is left.
    virtual bool NextBuffer();
    virtual CBufferStorage* GetStorage();
    // The search has come round to the initial point.
    virtual bool IsPastStart(int nPosition) = 0;
    // Where the search goes on after the end of the text: its other end, once.
    virtual int WrapPosition(int nPosition) = 0;
    // The pass is over.
    virtual void Finish() = 0;
    virtual void OnNewBuffer() {}
    // True stops the run.
    virtual bool OnFound(const CSearchResults& results) = 0;
    virtual int GetStartPosition() = 0;
    virtual void Run();
    // Searches the current text from its start to its end at once, as the loop would, when the
    // searcher can; true when it did. bEnded: the run ended meanwhile (a stop).
    virtual bool SearchWhole(bool& bEnded)
    {
        bEnded = false;
        return false;
    }
    // The expression cannot be searched; the pass has ended. Passed on unless a searcher says
    // it otherwise.
    virtual void OnExpressionError(const CExpressionError& error);

    // The next Begin takes a new initial point.
    void Restart() { m_bRestart = true; }
    // Whether the storage has a text to search.
    bool HasBuffer();
    // Closes the edit group of the current text's replacements; every error is ignored.
    void CloseEdit();

protected:
    CFindText* CurrentText();
    bool IsPastStartDown(int nPosition) const { return m_bWrapped && nPosition >= m_nInitial; }
    bool IsPastStartUp(int nPosition) const { return m_bWrapped && nPosition <= m_nInitial; }
    int WrapPositionDown();
    int WrapPositionUp();
    int SelectionStart();
    int SelectionEnd();

    CFinder* m_pFinder;
    CSearchPass* m_pPass;
    bool m_bWrapped = false;
    int m_nInitial = 0;
    bool m_bRestart = true;
};

// Find and replace next and previous: the match is selected, and the end of the pass is told
// in a message box.
class CFindIterBase : public CFindBase
{
public:
    using CFindBase::CFindBase;

    bool OnFound(const CSearchResults& results) override;
    void Finish() override;
    void OnExpressionError(const CExpressionError& error) override;
};

class CFindNext : public CFindIterBase
{
public:
    using CFindIterBase::CFindIterBase;

    bool IsPastStart(int nPosition) override { return IsPastStartDown(nPosition); }
    int WrapPosition(int) override { return WrapPositionDown(); }
    // The end of the selection.
    int GetStartPosition() override { return SelectionEnd(); }
};

class CFindPrev : public CFindIterBase
{
public:
    using CFindIterBase::CFindIterBase;

    bool IsPastStart(int nPosition) override { return IsPastStartUp(nPosition); }
    int WrapPosition(int) override { return WrapPositionUp(); }
    // The start of the selection.
    int GetStartPosition() override { return SelectionStart(); }
};

} // namespace QM::Find
