#include "Synx/Components/SynxDocument/TodoHandlers.h"

#include "Interface/SyntaxParser/IParser.h"
#include "Interface/SyntaxParser/IReader.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/helpers/Trim.h"
#include "Synx/Components/Semantic/PartNames.h"
#include "Synx/Components/SynxDocument/SynxDocument.h"
#include "Synx/Parser/ParserBase.h"
#include "Win/Reaper.h"

#include <cwchar>
#include <cwctype>
#include <string_view>
#include <utility>

namespace QM::SyntaxParser
{

namespace
{

// The editor's delimiters: a character that is none of these (nor the code 1) is a word character.
constexpr std::wstring_view kDelimiters = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r";

bool IsMarkWordChar(wchar_t ch)
{
    return ch != 1 && kDelimiters.find(ch) == std::wstring_view::npos;
}

// Printable ASCII is classed alike under every locale (every comment's text is asked about, and
// the library's wide-character functions cost a call each): only the blank among them is blank,
// and a letter is of the word "todo" in either case.
bool IsPrintableAscii(wchar_t ch)
{
    return ch >= 0x20 && ch < 0x7f;
}

// In line where the trimming asks it of a comment's every end character: the space test tells
// printable ASCII at once, and none of it is blank but the space.
inline bool IsBlank(wchar_t ch)
{
    return QM::Base::IsSpaceChar(ch) || (!IsPrintableAscii(ch) && std::iswblank(static_cast<wint_t>(ch)));
}

bool StartsTodo(std::wstring_view s)
{
    static constexpr std::wstring_view kTodo = L"todo";
    for (std::size_t i = 0; i < kTodo.size(); ++i)
    {
        const wchar_t ch = s[i];
        const bool bSame = IsPrintableAscii(ch) ? (ch == kTodo[i] || ch == kTodo[i] - (L'a' - L'A'))
                                                : std::towlower(static_cast<wint_t>(ch)) == wint_t(kTodo[i]);
        if (!bSame)
            return false;
    }
    return true;
}

std::size_t FindAtTodo(std::wstring_view s)
{
    static constexpr std::size_t kAtTodo = 5; // "@todo"
    // Each '@' by the library's search itself, without the view's own find (a call of its own
    // where this file is made for size) around it.
    const wchar_t* const pBegin = s.data();
    const wchar_t* const pEnd = pBegin + s.size();
    for (const wchar_t* p = pBegin; p != pEnd; ++p)
    {
        p = std::wmemchr(p, L'@', static_cast<std::size_t>(pEnd - p));
        if (!p || static_cast<std::size_t>(pEnd - p) < kAtTodo)
            break;
        if (StartsTodo(std::wstring_view(p + 1, static_cast<std::size_t>(pEnd - p) - 1)))
            return static_cast<std::size_t>(p - pBegin);
    }
    return std::wstring_view::npos;
}

// The mark that begins at nOffset of the region's text, cut at its line feed; its position
// counts the lines and columns of the text before it.
STodoMark MakeMark(std::wstring_view sText, std::size_t nOffset, int nColumn, int nLine)
{
    for (std::size_t i = 0; i < nOffset; ++i)
    {
        if (sText[i] == L'\n')
        {
            ++nLine;
            nColumn = 0;
        }
        else
            ++nColumn;
    }
    std::wstring_view sMark = sText.substr(nOffset);
    if (const std::size_t nEnd = sMark.find(L'\n'); nEnd != std::wstring_view::npos)
        sMark = sMark.substr(0, nEnd);
    STodoMark mark{{}, nColumn, nLine};
    mark.m_strText.reserve(sMark.size());
    for (wchar_t ch : sMark)
        if (IsXmlTextChar(ch))
            mark.m_strText.push_back(ch);
    return mark;
}

} // namespace

std::optional<STodoMark> FindTodoMark(std::wstring_view s, int nColumn, int nLine)
{
    std::size_t nFirst = 0;
    if (!s.empty() && s.front() == L'/')
        nFirst = 1;
    std::size_t nLast = s.size();
    while (nFirst < nLast && IsBlank(s[nFirst]))
        ++nFirst;
    while (nLast > nFirst && IsBlank(s[nLast - 1]))
        --nLast;
    const std::wstring_view sTrimmed(s.data() + nFirst, nLast - nFirst);
    if (sTrimmed.size() < 4)
        return std::nullopt;
    if (StartsTodo(sTrimmed))
    {
        if (sTrimmed.size() > 4 && IsMarkWordChar(sTrimmed[4]))
            return std::nullopt;
        return MakeMark(s.substr(0, nLast), nFirst, nColumn, nLine);
    }
    const std::size_t nAt = FindAtTodo(sTrimmed);
    if (nAt == std::wstring_view::npos)
        return std::nullopt;
    return MakeMark(s.substr(0, nLast), nFirst + nAt, nColumn, nLine);
}

// CScriptTodoHandler ------------------------------------------------------------------------------

CScriptTodoHandler::CScriptTodoHandler(CDefRegions* pRegions, QM::SDK::IApplication* pApp)
    : m_pRegions(pRegions), m_pApp(pApp)
{
}

CScriptTodoHandler::~CScriptTodoHandler()
{
    StopTimer();
    if (m_pParser)
        m_pParser->RemoveLiveConsumer(this);
    // A large file's marks are tens of thousands of strings: freed on the reaper's thread (plain
    // memory, and no run fills them now that the handler has left the parser).
    Win::ReapValue(std::make_pair(std::move(m_aMarks), std::move(m_aBuilt)));
}

void CScriptTodoHandler::InitComponent(ISynxDocument* pDocument)
{
    m_pDocument = pDocument;
    m_pReader = std::dynamic_pointer_cast<IReader>(pDocument->GetComponent(ReaderPartName()));
    m_pParser = std::dynamic_pointer_cast<IParser>(pDocument->GetComponent(ParserPartName()));
    if (m_pParser)
        m_pParser->AddLiveConsumer(this);
    // Without the frame's timers no pause is ever armed, and the reader is the document's own:
    // a closing has nothing to stop (and a project's thousands of files would each make the
    // signal and a connection).
    if (!m_pApp)
        return;
    m_hostClosing = pDocument->sigHostClosing.connect(
        [this](QM::SDK::IDocument*)
        {
            StopTimer();
            m_pReader.reset();
        });
}

std::wstring CScriptTodoHandler::GetFileName()
{
    return m_pDocument ? m_pDocument->GetFileName() : std::wstring();
}

bool CScriptTodoHandler::OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader)
{
    if (range.m_nMode != SChangedRange::Full)
    {
        // An edit re-lexes only the lines it touched: the list is rebuilt from every stored
        // region once the typing pauses, each keystroke putting the pause off. A live run hands
        // its regions and its end to every live consumer, the ones that declined too; the
        // stretch's comments would replace every task from the first of them on, and the end
        // would announce the list cut short there.
        m_bCollecting = false;
        if (QM::Base::ITimerController* pTimers = TimersOf(m_pApp))
            m_bTimer = pTimers->AddTimer(this) != 0;
        return false;
    }
    if (pReader)
        m_pReader = std::move(pReader);
    m_aBuilt.clear();
    m_bCollecting = true;
    return true;
}

std::wstring_view CScriptTodoHandler::TextOf(const SStateRegion& region)
{
    return m_text.Of(m_pReader, region);
}

void CScriptTodoHandler::Collect(std::wstring_view sText, int x, int y)
{
    // Regions come in text order; a run that starts over (an edit's re-lex going back to an
    // earlier line) sends some again, and its regions replace what came from there on.
    const auto before = [&](const STodoMark& m)
    { return m.m_nLine < y || (m.m_nLine == y && m.m_nColumn < x); };
    while (!m_aBuilt.empty() && !before(m_aBuilt.back()))
        m_aBuilt.pop_back();
    if (std::optional<STodoMark> mark = FindTodoMark(sText, x, y))
        m_aBuilt.push_back(std::move(*mark));
}

bool CScriptTodoHandler::OnRegion(const SStateRegion& region)
{
    if (m_bCollecting && IsTodoRegion(region.m_pRegion))
        Collect(TextOf(region), region.m_ptStart.x, region.m_ptStart.y);
    return false;
}

void CScriptTodoHandler::OnParseEnd()
{
    if (!std::exchange(m_bCollecting, false))
        return;
    // Listeners hear of a list only when it differs from the one they have (the first list
    // always: a file may have had tasks when it was last open).
    if (m_bReported && m_aBuilt == m_aMarks)
        return;
    m_aMarks = m_aBuilt;
    m_bReported = true;
    sigTodoChanged(this);
}

void CScriptTodoHandler::Rebuild()
{
    StopTimer();
    if (auto* pSource = dynamic_cast<IParserHandler*>(m_pParser.get()))
        pSource->ReplayCache(this);
}

void CScriptTodoHandler::OnTimer()
{
    try
    {
        Rebuild();
    }
    catch (const std::exception&)
    {
        // The stored regions could not be read: the list stays as it was until the next parse.
    }
}

void CScriptTodoHandler::StopTimer() noexcept
{
    if (!m_bTimer)
        return;
    m_bTimer = false;
    try
    {
        if (QM::Base::ITimerController* pTimers = TimersOf(m_pApp))
            pTimers->RemoveTimer(this);
    }
    catch (...)
    {
    }
}

// The derived handlers ------------------------------------------------------------------------------

bool CPhpTodoHandler::IsTodoRegion(ISynRegion* pRegion)
{
    const SPhpCommentSet& comments = *m_pRegions->m_pPhp->m_pComment;
    return pRegion == comments.m_aComment[2] || pRegion == comments.m_pDocContent;
}

int CPhpTodoHandler::ReadsOnlyKinds(const ISynRegion* (&aKinds)[kFewKinds])
{
    const SPhpCommentSet& comments = *m_pRegions->m_pPhp->m_pComment;
    aKinds[0] = comments.m_aComment[0];
    aKinds[1] = comments.m_aComment[2];
    aKinds[2] = comments.m_pDocContent;
    return 3;
}

bool CPhpTodoHandler::OnRegion(const SStateRegion& region)
{
    if (!IsCollecting())
        return false;
    const SPhpCommentSet& comments = *m_pRegions->m_pPhp->m_pComment;
    // Where the parser does not leave them out (ReadsOnlyKinds), every region of the text comes
    // here, and most are code: none of the three kinds read below (the comments' openers and the
    // texts of line and doc comments, the only kinds this list takes).
    if (region.m_pRegion != comments.m_aComment[0] && region.m_pRegion != comments.m_aComment[2] &&
        region.m_pRegion != comments.m_pDocContent)
        return false;
    if (region.m_pRegion == comments.m_aComment[0])
    {
        // "//" and "#" open line comments, "/*" and "/**" block comments.
        m_bLineComment = TextOf(region).find(L'*') == std::wstring_view::npos;
        return false;
    }
    if (region.m_pRegion == comments.m_aComment[2] && !m_bLineComment)
        return false;
    if (region.m_pRegion == comments.m_pDocContent && region.m_ptStart.x > 0)
    {
        SStateRegion widened = region;
        --widened.m_ptStart.x;
        const std::wstring_view sText = TextOf(widened);
        if (!sText.empty() && sText.front() == L'@')
        {
            Collect(sText, widened.m_ptStart.x, widened.m_ptStart.y);
            return false;
        }
    }
    return CScriptTodoHandler::OnRegion(region);
}

void CJSTodoHandler::InitComponent(ISynxDocument* pDocument)
{
    // The script of a PHP page shares the page's file and its list: the PHP handler keeps it.
    for (const auto& pComponent : pDocument->GetComponents(L"ITodoHandler"))
        if (dynamic_cast<CPhpTodoHandler*>(pComponent.get()))
            return;
    CScriptTodoHandler::InitComponent(pDocument);
}

bool CJSTodoHandler::IsTodoRegion(ISynRegion* pRegion)
{
    return pRegion == m_pRegions->m_pJs->m_pComment->m_aComment[2];
}

} // namespace QM::SyntaxParser
