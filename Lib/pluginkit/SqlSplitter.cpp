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
    if (m_bHasCode)
        m_fnStatement(std::move(m_sCurrent));
    m_sCurrent.clear();
    m_bHasCode = false;
}

void CSqlSplitter::Feed(std::string_view text)
{
    for (const char c : text)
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
                    continue;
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
                    continue;
                }
                m_bHasCode = true;
            }
            if (c == '-')
            {
                ++m_nPendingDashes;
                m_sCurrent += c;
                continue;
            }
            if (c == '/')
            {
                m_bPendingSlash = true;
                m_sCurrent += c;
                continue;
            }
            if (c == ';')
            {
                EndStatement();
                continue;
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
}

void CSqlSplitter::Finish()
{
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
