#pragma once
// The texts of the stop report's call stack: one function element per frame, and inside it the
// variable records (names and values in Base64). Plain C++, so that the grammar is checked without
// an interpreter; the state getter decides which records to write.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QM::Stepper::Engine
{

// A DOUBLE's text: 10 significant digits, in exponent form (a sign and at least two digits) when
// the decimal exponent is below -5 or above 9, otherwise in fixed form; trailing zeros after the
// point go but the point stays ("100."). INF, -INF and NAN as PHP spells them.
std::string FormatDouble(double value);

// An ID as the records carry it: the low 32 bits of the container's address, signed.
std::int32_t ContainerId(const void* pContainer);

class CRecordWriter
{
public:
    // Appends to sOut. Once sOut is nBudget bytes long, containers are written without their
    // children (Truncated) and strings are cut to what fits.
    explicit CRecordWriter(std::string& sOut, std::size_t nBudget = kReportBudget) : m_sOut(sOut), m_nBudget(nBudget) {}

    // A record without children (NULL, BOOL, LONG, DOUBLE, STRING, RESOURCE ID); a value that had
    // to be cut is marked truncated.
    void Simple(std::string_view name, std::string_view type, std::string_view value, bool bTruncated = false);
    // An ARRAY or OBJECT record whose children follow; Close ends it.
    void Open(std::string_view name, std::string_view type, std::string_view value, std::int32_t nId);
    // The frame's $this: an OBJECT record with its class name as the value, as every object's
    // record has, and no id.
    void OpenThis(std::string_view className);
    void Close();
    // A container already written in this function element.
    void Seriated(std::string_view name, std::int32_t nId);
    // A container not expanded (too deep, or past the budget): its record without children.
    void Truncated(std::string_view name, std::string_view type, std::string_view value, std::int32_t nId);
    // The budget ran out inside the innermost open record: it keeps the children written so far
    // and is marked truncated (by Finish).
    void CutOpen();
    // Before each child of an open record: false once the budget has run out, and that record is
    // then cut (the loop over its children ends).
    bool RoomForChild()
    {
        if (HasRoom())
            return true;
        CutOpen();
        return false;
    }
    // Puts the marks of CutOpen into the open tags, in one pass over the text. The text is
    // complete only after it.
    void Finish();

    // Whether the report has room for more children.
    bool HasRoom() const { return m_sOut.size() < m_nBudget; }
    // How many bytes of a value still fit (before Base64).
    std::size_t RoomLeft() const { return m_sOut.size() < m_nBudget ? (m_nBudget - m_sOut.size()) / 4 * 3 : 0; }

    // Below the channel's 64 MiB frame cap, with room for the report's frame elements.
    static constexpr std::size_t kReportBudget = std::size_t(48) << 20;

private:
    void Begin(std::string_view name, std::string_view type, std::string_view value);

    std::string& m_sOut;
    std::size_t m_nBudget;
    // Where each open record's tag ends ('>'), innermost last, and the ends of those cut.
    std::vector<std::size_t> m_aOpen;
    std::vector<std::size_t> m_aCut;
};

// One function element, appended to sOut in two halves around its variable records (which a
// writer appends to the same text, so that a large report is never copied): the start tag (name
// and path XML-escaped) with the opening of the CDATA section, and the rest.
void AppendFunctionStart(std::string& sOut, std::string_view name, std::string_view file, long nLine, bool bGlobals);
void AppendFunctionEnd(std::string& sOut);

} // namespace QM::Stepper::Engine
