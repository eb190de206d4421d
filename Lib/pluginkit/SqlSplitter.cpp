#include "Lib/pluginkit/SqlSplitter.h"

namespace QM::PluginKit
{

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

void CSqlSplitter::EndStatement()
{
    if (m_bHasCode && !m_bRefused)
        m_fnStatement(std::move(m_sCurrent));
    m_sCurrent.clear();
    m_bHasCode = false;
}

void CSqlSplitter::SubstituteTablePrefix(std::string sPrefix)
{
    m_bSubstitute = true;
    m_sPrefix = std::move(sPrefix);
}

void CSqlSplitter::Feed(std::string_view text)
{
    for (const char c : text)
        Step(c);
}

void CSqlSplitter::Step(char c)
{
    if (m_bSubstitute)
    {
        if (m_nMark > 0)
        {
            if (c == '_')
            {
                if (++m_nMark == 3)
                {
                    m_nMark = 0;
                    Substitute();
                }
                return;
            }
            // No mark after all: what was held back reads as it stands.
            const int nHeld = m_nMark;
            m_nMark = 0;
            Plain('#');
            for (int n = 1; n < nHeld; ++n)
                Plain('_');
        }
        else if (c == '#' && (m_eState == EState::Code || m_eState == EState::Backtick ||
                              ((m_eState == EState::Single || m_eState == EState::Double) && !m_bEscape)))
        {
            m_nMark = 1;
            return;
        }
    }
    Plain(c);
}

void CSqlSplitter::Substitute()
{
    switch (m_eState)
    {
    case EState::Code:
        // The prefix starts a name: whatever a "-" or "/" before it was waiting for, it is code.
        m_nPendingDashes = 0;
        m_bPendingSlash = false;
        m_bHasCode = true;
        for (const char c : m_sPrefix)
        {
            const auto u = static_cast<unsigned char>(c);
            if (!(u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '$'))
                m_bRefused = true;
        }
        m_sCurrent += m_sPrefix;
        break;
    case EState::Backtick:
        for (const char c : m_sPrefix)
        {
            m_sCurrent += c;
            if (c == '`')
                m_sCurrent += c;
        }
        break;
    case EState::Single:
    case EState::Double:
        for (const char c : m_sPrefix)
        {
            m_sCurrent += c;
            if (c == '\\' || c == (m_eState == EState::Single ? '\'' : '"'))
                m_sCurrent += c;
        }
        break;
    default:
        break;
    }
}

void CSqlSplitter::Plain(char c)
{
    switch (m_eState)
    {
    case EState::Code:
        if (m_nPendingDashes == 2)
        {
            // "--" starts a comment only before a blank or a control character, as the server
            // reads it; "--x" is two minus signs.
            m_nPendingDashes = 0;
            if (IsBlank(c) || static_cast<unsigned char>(c) < 32)
            {
                m_sCurrent += c;
                m_eState = c == '\n' ? EState::Code : EState::LineComment;
                return;
            }
            m_bHasCode = true;
        }
        else if (m_nPendingDashes == 1 && c != '-')
        {
            m_nPendingDashes = 0;
            m_bHasCode = true;
        }
        if (m_bPendingSlash)
        {
            m_bPendingSlash = false;
            if (c == '*')
            {
                m_sCurrent += c;
                m_eState = EState::BlockComment;
                return;
            }
            m_bHasCode = true;
        }
        if (c == '-')
        {
            ++m_nPendingDashes;
            m_sCurrent += c;
            return;
        }
        if (c == '/')
        {
            m_bPendingSlash = true;
            m_sCurrent += c;
            return;
        }
        if (c == ';')
        {
            EndStatement();
            return;
        }
        m_sCurrent += c;
        if (c == '#')
            m_eState = EState::LineComment;
        else if (c == '\'')
            m_eState = EState::Single;
        else if (c == '"')
            m_eState = EState::Double;
        else if (c == '`')
            m_eState = EState::Backtick;
        if (m_eState != EState::LineComment && !IsBlank(c))
            m_bHasCode = true;
        break;
    case EState::Single:
    case EState::Double:
        m_sCurrent += c;
        if (m_bEscape)
            m_bEscape = false;
        else if (c == '\\')
            m_bEscape = true;
        else if (c == (m_eState == EState::Single ? '\'' : '"'))
            // A doubled quote reads as leaving and entering the string again.
            m_eState = EState::Code;
        break;
    case EState::Backtick:
        m_sCurrent += c;
        if (c == '`')
            m_eState = EState::Code;
        break;
    case EState::LineComment:
        m_sCurrent += c;
        if (c == '\n')
            m_eState = EState::Code;
        break;
    case EState::BlockComment:
        m_sCurrent += c;
        if (m_bPendingStar && c == '/')
        {
            m_bPendingStar = false;
            m_eState = EState::Code;
            break;
        }
        // "/*!" (and "/*M!") are statements for the server, not remarks.
        if ((c == '!' || c == 'M') && m_sCurrent.size() >= 3 &&
            m_sCurrent.compare(m_sCurrent.size() - 3, 3, c == '!' ? "/*!" : "/*M") == 0)
            m_bHasCode = true;
        m_bPendingStar = c == '*';
        break;
    }
}

void CSqlSplitter::Finish()
{
    if (m_nMark > 0)
    {
        const int nHeld = m_nMark;
        m_nMark = 0;
        Plain('#');
        for (int n = 1; n < nHeld; ++n)
            Plain('_');
    }
    if (m_nPendingDashes > 0 || m_bPendingSlash)
        m_bHasCode = true;
    m_nPendingDashes = 0;
    m_bPendingSlash = false;
    m_bPendingStar = false;
    m_bEscape = false;
    m_eState = EState::Code;
    EndStatement();
}

} // namespace QM::PluginKit
