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

namespace QM::Stepper::Engine
{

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
    void SkipStatement(zend_op* pOpline);

    // Breakpoints stop at a new line only, and a line whose statements were skipped in between
    // (a pass of a loop, or calls) still counts as one. Skipped statements leave no trace, so a
    // statement that stays while the script runs on (one on a breakpoint's line) marks its place,
    // and the next event that reaches the engine tells by it whether the script went on through
    // the same frame's code (two statements of one line) or came back to this place or before it,
    // or runs in another frame.
    void MarkPass(const zend_execute_data* pFrame, const zend_op* pOpline);
    // Whether the statement running in pFrame starts a new pass since the mark (which goes then).
    bool TakeNewPass(const zend_execute_data* pFrame);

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

    std::map<zend_op*, const void*> m_skipped; // with the handler each had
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
