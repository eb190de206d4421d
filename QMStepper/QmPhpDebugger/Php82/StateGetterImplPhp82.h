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
    void RequestEnded() override;
    void Interrupt() override;
    // The served request's interrupt flag, which Interrupt sets from the watching thread (with
    // threads, each has its own executor globals).
    void SetInterruptFlag(zend_atomic_bool* pFlag) { m_pInterrupt.store(pFlag); }
    void ResumeStatements() override;

    // Takes the key out of PHP's configuration, once, before the INI entries are registered:
    // the engine keeps it, and what PHP holds under "qmkey" from then on (what ini_get,
    // ini_get_all, get_cfg_var and phpinfo() show) is a mask.
    void TakeKeySetting();
    static constexpr const char* kKeyMask = "********";

    // Statement events taken out of the compiled code while they cannot stop: a skipped
    // statement's opcode runs PHP's empty opcode, or, where breakpoints are set, PHP's tick opcode
    // with a count it never reaches. That one leaves a mark (PHP's tick counter moves) that the
    // next event reads: breakpoints stop at a new line only, and a line whose statements were
    // skipped still counts as one. Only where the engine's opcode handler hears statements, the
    // compiled code is this process's own (no opcode cache) and no script uses ticks.
    void AllowSkipping(const void* pNopHandler, const void* pTickHandler)
    {
        m_pNopHandler = pNopHandler;
        m_pTickHandler = pTickHandler;
    }
    bool MaySkipStatements() { return m_pNopHandler && !m_bTicksUsed && !IsOpcodeCacheActive(); }
    void SkipStatement(zend_op* pOpline, bool bCounted);
    // Whether skipped statements that leave a mark ran since the last call.
    bool TakeSkippedRun();
    // A compiled script with tick opcodes of its own: nothing is skipped from now on.
    void NoteTicksUsed();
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

    struct SSkipped
    {
        const void* pHandler;
        uint32_t nExtendedValue;
    };
    std::map<zend_op*, SSkipped> m_skipped;
    std::atomic<zend_atomic_bool*> m_pInterrupt{nullptr};
    const void* m_pNopHandler = nullptr;
    const void* m_pTickHandler = nullptr;
    bool m_bTicksUsed = false;
    bool m_bCounting = false; // skipped statements move the tick counter

    std::string m_sKey;
    int m_nOpcodeCache = -1; // unknown yet
    std::size_t m_nLastReportSize = 0;
};

} // namespace QM::Stepper::Engine
