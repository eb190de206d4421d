#pragma once
// The state getter of PHP 8.2: frames, values and tables as /usr/include/php/20220829 lays them
// out. Reading never runs PHP code: properties come from their slots and the object's own property
// table, never through __get, __debugInfo, __toString or an autoloader.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/StateGetter.h"
#include "QMStepper/QmPhpDebugger/DebuggerImpl/VariableWriter.h"

#include "php.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace QM::Stepper::Engine
{

// Where an opcode keeps the target of its jump (an op number before PHP's second pass, an offset
// from the opcode after it, see TargetOf in the source). FAST_CALL's operand names its finally
// block before that pass; a switch's or match's targets are in its jump table.
enum class EJump
{
    None,
    Op1,
    Op2,
    Extended,
};
EJump JumpOf(const zend_op& op);

class CStateGetterImplPhp82 final : public IStateGetter
{
public:
    std::string GetVariables() override;
    std::string GetFunctionName() override;
    std::string GetFileName() override;
    std::string GetPortSetting() override;
    int GetLineNumber() override;
    void EnableExtendedInfo() override;
    void RestoreCompilerOptions() override;
    void SetTimeout(int nSeconds) override;
    int GetTimeout() override;
    std::string GetKeySetting() override;
    const std::string& GetRealFileName() override;
    int GetCallDepth() override;
    void EndScript(int nSeconds) override;
    void LogError(const std::string& sText) override;
    bool IsOpcodeCacheActive() override;
    bool MaySetOpcodeCacheAside() override { return m_bMaySetCacheAside; }
    void SetOpcodeCacheAside() override;
    void RequestEnded() override;
    void Interrupt() override;
    // The served request's interrupt flag, which Interrupt sets from the watching thread (with
    // threads, each has its own executor globals).
    void SetInterruptFlag(zend_atomic_bool* pFlag) { m_pInterrupt.store(pFlag); }
    void ResumeStatements() override;
    // The engine's opcode handler hears statements: the events of a debugged request's own
    // compiles are all it needs, so the opcode cache can be put aside for it.
    void AllowCacheAside() { m_bMaySetCacheAside = true; }
    // Whether this request compiles its own scripts, the opcode cache set aside.
    bool IsCacheAside() const { return m_bCacheAside; }
    // A script this request compiled itself, past the cache: its top-level code and the
    // functions it declared (those of EG(function_table) from nFunctionsBefore on) go through
    // PHP's optimiser at the cache's level, as the cache's copy would. Class methods stay as
    // compiled: methods of classes bound at compile time may be shared with other classes (a
    // trait's), whose copies the optimiser would not follow.
    void OptimizeOwnCompile(zend_op_array* pMain, uint32_t nFunctionsBefore);

    // Takes the key out of PHP's configuration, once, before the INI entries are registered:
    // the engine keeps it, and what PHP holds under "qmkey" from then on (what ini_get,
    // ini_get_all, get_cfg_var and phpinfo() show) is a mask.
    void TakeKeySetting();
    static constexpr const char* kKeyMask = "********";

    // Statement events taken out of the compiled code while they cannot stop: a skipped
    // statement's opcode runs PHP's empty opcode, the cheapest PHP has (it runs in the executor's
    // own loop). Only where the engine's opcode handler hears statements and the compiled code is
    // this request's own (no opcode cache, or one set aside for it: the cache's copies are shared
    // with other requests and processes).
    void AllowSkipping(const void* pNopHandler) { m_pNopHandler = pNopHandler; }
    bool MaySkipStatements() { return m_pNopHandler && (m_bCacheAside || !IsOpcodeCacheActive()); }
    // Skips a statement's event: a statement opcode runs PHP's empty opcode, a head (below) its
    // own handler again.
    void SkipStatement(zend_op* pOpline);

    // Even PHP's empty opcode costs a tight loop a dispatch a statement, so this request's own
    // compiles (TakeOutStatements) lose their statement opcodes, and the opcode that followed
    // each (its head) hears the statement in its place: while the statement may stop, the head
    // runs through PHP's user opcode handler (pUserHandler, PHP's handler of an opcode with a
    // user handler), whose handler for the head's opcode is pHeadHandler; it hands the head back
    // to PHP's own handler of its kind (ZEND_USER_OPCODE_DISPATCH). Skipped, the head has its
    // own handler back and the statement costs nothing. An opcode kind has that user handler
    // from the first head of its kind to the end of the request, but never while a compile
    // runs: what is compiled meanwhile would take it for every opcode of the kind. The request's
    // end gives every head its own handler back.
    void AllowHeads(const void* pUserHandler, user_opcode_handler_t pHeadHandler)
    {
        m_pUserHandler = pUserHandler;
        m_pHeadHandler = pHeadHandler;
    }
    // Whether a compile now writes statement opcodes this request may take out.
    bool MayTakeOutStatements();
    // After a compile of this request (and the optimiser, if it ran): the statement opcodes of
    // the script's top-level code, of the functions it declared (those of EG(function_table) from
    // nFunctionsBefore on), of the methods of its classes (EG(class_table) from nClassesBefore
    // on) and of the closures and functions declared in all of them are taken out where their
    // head may stand for them. What is kept (a head that a jump reaches on its own, an op array
    // with a jump table) keeps its statement opcode.
    void TakeOutStatements(zend_op_array* pMain, uint32_t nFunctionsBefore, uint32_t nClassesBefore);
    // The statement opcode that pHead stands for, made anew in marker; false when pHead is none.
    bool HeadMarker(const zend_op* pHead, zend_op& marker) const;
    // From the start of a compile to its end no opcode kind has the heads' user handler; PHP code
    // that runs meanwhile (bRunningCode: a user error handler) has them back while it runs. They
    // nest: each returns the depth that EndCompile goes back to, also past an inner end that a
    // fatal error skipped.
    std::size_t BeginCompile(bool bRunningCode);
    void EndCompile(std::size_t nDepth);

    // Breakpoints stop at a new line only, and a line whose statements were skipped in between
    // (a pass of a loop, or calls) still counts as one. Skipped statements leave no trace, so a
    // statement that stays while the script runs on (one on a breakpoint's line) marks its place,
    // and the next event that reaches the engine tells by it whether the script went on through
    // the same frame's code (two statements of one line) or came back to this place or before it,
    // or runs in another frame.
    // pPosition is the statement's place in its op array: its statement opcode, or its head.
    void MarkPass(const zend_execute_data* pFrame, const zend_op* pPosition);
    // Whether the statement at pPosition, running in pFrame, starts a new pass since the mark
    // (which goes then).
    bool TakeNewPass(const zend_execute_data* pFrame, const zend_op* pPosition);

    // The opcodes of a freed op array are no longer touched.
    void ForgetStatements(const zend_op_array* pOpArray);

    // Containers nested deeper than this are written without their members.
    static constexpr int kMaxDepth = 256;

private:
    // The innermost frame that runs PHP code, or nullptr.
    static zend_execute_data* CurrentFrame();

    void SerializeVariable(CRecordWriter& writer, std::string_view name, zval* pValue, int nDepth);
    void SerializeHash(CRecordWriter& writer, HashTable* pTable, int nDepth);
    void SerializeSymbolTable(CRecordWriter& writer, HashTable* pTable);
    void SerializeCompiledVariables(CRecordWriter& writer, zend_execute_data* pFrame);
    void SerializeObjectMembers(CRecordWriter& writer, zend_object* pObject, int nDepth);
    void SerializeClassProperties(CRecordWriter& writer, zend_object* pObject, int nDepth);
    void SerializeStaticProperties(CRecordWriter& writer, zend_class_entry* pClass, int nDepth);
    void SerializeThis(CRecordWriter& writer, zend_execute_data* pFrame);

    // The containers written in the function element being written.
    std::unordered_set<const zend_array*> m_visitedArrays;
    std::unordered_set<std::uint32_t> m_visitedObjects;

    uint32_t m_nSavedOptions = 0;
    bool m_bOptionsChanged = false;

    // Real paths by file name, and the last name asked for.
    std::unordered_map<std::string, std::string> m_realPaths;
    const zend_string* m_pLastFile = nullptr;
    std::string m_sLastFile;
    const std::string* m_pLastReal = nullptr;

    // The heads of op arrays compiled in this request: what runs them while they may stop.
    struct SHead
    {
        uint32_t nLine;       // the line of the statement opcode taken out
        const void* pHandler; // the head's own handler
    };
    void TakeOutOf(zend_op_array* pOpArray, std::unordered_set<const zend_op*>& done);
    void ArmHead(zend_op* pHead);
    void DisarmHeads();
    void RegisterHeadKind(zend_uchar nOpcode);
    void SetHeadKinds();

    std::map<zend_op*, const void*> m_skipped; // with the handler each had
    std::map<const zend_op*, SHead> m_heads;
    std::vector<bool> m_compiling;  // true: PHP code runs inside the compile below it
    bool m_aHeadKinds[256] = {};    // the kinds of opcode heads stand in for this request
    bool m_bKindsOn = true;         // whether those kinds have the heads' user handler now
    const void* m_pUserHandler = nullptr;
    user_opcode_handler_t m_pHeadHandler = nullptr;
    std::atomic<zend_atomic_bool*> m_pInterrupt{nullptr};
    const void* m_pNopHandler = nullptr;
    const zend_execute_data* m_pMarkFrame = nullptr; // the mark of MarkPass, or none
    const zend_function* m_pMarkFunction = nullptr;  // a frame at the same address may run another
    const zend_op* m_pMarkOpline = nullptr;

    std::string m_sKey;
    int m_nOpcodeCache = -1; // unknown yet
    bool m_bMaySetCacheAside = false;
    bool m_bCacheAside = false; // this request compiles its own scripts
    std::size_t m_nLastReportSize = 0;
};

} // namespace QM::Stepper::Engine
