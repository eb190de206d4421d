#include "QMStepper/QmPhpDebugger/Php82/StateGetterImplPhp82.h"

#include "SAPI.h"
#include "php_ini.h"
#include "zend_extensions.h"
#include "zend_ini.h"
#include "Optimizer/zend_optimizer.h"

#include <cstdlib>
#include <cstring>

namespace QM::Stepper::Engine
{

namespace
{

std::string_view View(const zend_string* p)
{
    return std::string_view(ZSTR_VAL(p), ZSTR_LEN(p));
}

std::string IniText(const char* pszName, const char* pszDefault)
{
    bool bExists = false;
    const char* pszValue = zend_ini_string_ex(pszName, std::strlen(pszName), 0, &bExists);
    return bExists && pszValue ? std::string(pszValue) : std::string(pszDefault);
}

bool IniOn(const char* pszName)
{
    const std::string s = IniText(pszName, "0");
    return s == "1" || s == "On" || s == "on" || s == "true" || s == "yes";
}

// The frame that runs the global code of the request: the outermost one whose symbol table is the
// global one.
zend_execute_data* GlobalFrame(zend_execute_data* pFrame)
{
    zend_execute_data* pGlobal = nullptr;
    for (; pFrame; pFrame = pFrame->prev_execute_data)
        if (pFrame->func && ZEND_USER_CODE(pFrame->func->type) &&
            (ZEND_CALL_INFO(pFrame) & ZEND_CALL_HAS_SYMBOL_TABLE) && pFrame->symbol_table == &EG(symbol_table))
            pGlobal = pFrame;
    return pGlobal;
}

} // namespace

zend_execute_data* CStateGetterImplPhp82::CurrentFrame()
{
    zend_execute_data* pFrame = EG(current_execute_data);
    while (pFrame && (!pFrame->func || !ZEND_USER_CODE(pFrame->func->type)))
        pFrame = pFrame->prev_execute_data;
    return pFrame;
}

std::string CStateGetterImplPhp82::GetFunctionName()
{
    const zend_execute_data* pFrame = CurrentFrame();
    if (!pFrame || !pFrame->func->common.function_name)
        return "MAIN";
    return std::string(View(pFrame->func->common.function_name));
}

std::string CStateGetterImplPhp82::GetFileName()
{
    const zend_execute_data* pFrame = CurrentFrame();
    return pFrame ? std::string(View(pFrame->func->op_array.filename)) : std::string();
}

int CStateGetterImplPhp82::GetLineNumber()
{
    const zend_execute_data* pFrame = CurrentFrame();
    if (!pFrame || !pFrame->opline)
        return 0;
    if (pFrame->opline->opcode == ZEND_HANDLE_EXCEPTION && EG(opline_before_exception))
        return int(EG(opline_before_exception)->lineno);
    return int(pFrame->opline->lineno);
}

const std::string& CStateGetterImplPhp82::GetRealFileName()
{
    static const std::string s_sNone;
    const zend_execute_data* pFrame = CurrentFrame();
    if (!pFrame)
        return s_sNone;
    const zend_string* pFile = pFrame->func->op_array.filename;
    // The same string as last time, compared by content too: a name freed with its script may be
    // reused for another.
    if (pFile == m_pLastFile && m_pLastReal && View(pFile) == m_sLastFile)
        return *m_pLastReal;
    std::string sName(View(pFile));
    auto it = m_realPaths.find(sName);
    if (it == m_realPaths.end())
    {
        std::string sReal = sName;
        if (char* pszReal = ::realpath(sName.c_str(), nullptr))
        {
            sReal = pszReal;
            std::free(pszReal);
        }
        it = m_realPaths.emplace(sName, std::move(sReal)).first;
    }
    m_pLastFile = pFile;
    m_sLastFile = std::move(sName);
    m_pLastReal = &it->second;
    return it->second;
}

void CStateGetterImplPhp82::RequestEnded()
{
    m_realPaths.clear();
    m_pLastFile = nullptr;
    m_sLastFile.clear();
    m_pLastReal = nullptr;
    m_bCacheAside = false; // PHP has restored the cache's setting
    // What runs after the request (other modules' ends) runs the heads' own handlers, and the next
    // request's compiles see no user handler of the engine's heads.
    DisarmHeads();
}

std::string CStateGetterImplPhp82::GetPortSetting()
{
    return IniText("qmport", "6000");
}

std::string CStateGetterImplPhp82::GetKeySetting()
{
    return m_sKey;
}

void CStateGetterImplPhp82::TakeKeySetting()
{
    HashTable* pConfig = php_ini_get_configuration_hash();
    zval* pValue = pConfig ? zend_hash_str_find(pConfig, "qmkey", sizeof "qmkey" - 1) : nullptr;
    if (!pValue || Z_TYPE_P(pValue) != IS_STRING)
        return;
    m_sKey.assign(Z_STRVAL_P(pValue), Z_STRLEN_P(pValue));
    // The configuration's copy goes, its bytes wiped first (an interned text is shared).
    if (!ZSTR_IS_INTERNED(Z_STR_P(pValue)))
        explicit_bzero(Z_STRVAL_P(pValue), Z_STRLEN_P(pValue));
    zval mask;
    ZVAL_NEW_STR(&mask, zend_string_init(kKeyMask, std::strlen(kKeyMask), 1));
    zend_hash_str_update(pConfig, "qmkey", sizeof "qmkey" - 1, &mask);
}

// Only the statement events: step over counts depth from the frame chain, so the call events,
// an opcode before and after every call, would cost a running script for nothing.
void CStateGetterImplPhp82::EnableExtendedInfo()
{
    if (m_bOptionsChanged)
        return;
    m_nSavedOptions = CG(compiler_options);
    if (!(m_nSavedOptions & ZEND_COMPILE_EXTENDED_STMT))
    {
        CG(compiler_options) |= ZEND_COMPILE_EXTENDED_STMT;
        m_bOptionsChanged = true;
    }
}

void CStateGetterImplPhp82::RestoreCompilerOptions()
{
    if (m_bOptionsChanged)
        CG(compiler_options) = m_nSavedOptions;
    m_bOptionsChanged = false;
}

void CStateGetterImplPhp82::SetTimeout(int nSeconds)
{
    zend_set_timeout(nSeconds, false);
}

int CStateGetterImplPhp82::GetTimeout()
{
    return int(EG(timeout_seconds));
}

void CStateGetterImplPhp82::EndScript(int nSeconds)
{
    // What PHP's own timer does when the limit runs out: the executor raises the time-limit error
    // at its next jump or call.
    EG(timeout_seconds) = nSeconds;
    zend_atomic_bool_store_ex(&EG(timed_out), true);
    zend_atomic_bool_store_ex(&EG(vm_interrupt), true);
}

void CStateGetterImplPhp82::LogError(const std::string& sText)
{
    php_log_err(sText.c_str());
}

bool CStateGetterImplPhp82::IsOpcodeCacheActive()
{
    if (m_nOpcodeCache < 0)
    {
        const bool bLoaded = zend_get_extension("Zend OPcache") != nullptr;
        const bool bCli = sapi_module.name && std::strcmp(sapi_module.name, "cli") == 0;
        m_nOpcodeCache = bLoaded && IniOn("opcache.enable") && (!bCli || IniOn("opcache.enable_cli")) ? 1 : 0;
    }
    return m_nOpcodeCache == 1;
}

void CStateGetterImplPhp82::SetOpcodeCacheAside()
{
    if (m_bCacheAside || !IsOpcodeCacheActive())
        return;
    // OPcache's own way to be switched off for the rest of a request: its compile step then hands
    // every script to PHP's compiler, and the shared copies stay as they are.
    static const char kName[] = "opcache.enable";
    zend_string* pName = zend_string_init(kName, sizeof kName - 1, 0);
    m_bCacheAside = zend_alter_ini_entry_chars(pName, "0", 1, PHP_INI_SYSTEM, PHP_INI_STAGE_RUNTIME) == SUCCESS;
    zend_string_release(pName);
    if (!m_bCacheAside)
        LogError("Quillmere PHP Debugger: OPcache could not be switched off for the debugged request, so its "
                 "cached scripts do not stop");
}

void CStateGetterImplPhp82::OptimizeOwnCompile(zend_op_array* pMain, uint32_t nFunctionsBefore)
{
    static const char kLevel[] = "opcache.optimization_level";
    static const char kDump[] = "opcache.opt_debug_level"; // OPcache's dumps of what it optimises
    const zend_long nLevel = zend_ini_long(kLevel, sizeof kLevel - 1, 0);
    if (nLevel == 0 || !pMain->filename)
        return;
    zend_script script{};
    script.filename = pMain->filename;
    script.main_op_array = *pMain;
    zend_hash_init(&script.function_table, 8, nullptr, nullptr, 0);
    zend_hash_init(&script.class_table, 0, nullptr, nullptr, 0);
    HashTable* pFunctions = EG(function_table);
    for (uint32_t i = nFunctionsBefore; i < pFunctions->nNumUsed; ++i)
    {
        Bucket* pBucket = pFunctions->arData + i;
        if (Z_TYPE(pBucket->val) == IS_UNDEF || !pBucket->key)
            continue;
        auto* pFunction = static_cast<zend_function*>(Z_PTR(pBucket->val));
        if (pFunction->type == ZEND_USER_FUNCTION && pFunction->op_array.filename == pMain->filename)
            zend_hash_add_ptr(&script.function_table, pBucket->key, pFunction);
    }
    zend_optimize_script(&script, nLevel, zend_ini_long(kDump, sizeof kDump - 1, 0));
    *pMain = script.main_op_array;
    zend_hash_destroy(&script.function_table);
    zend_hash_destroy(&script.class_table);
}

void CStateGetterImplPhp82::Interrupt()
{
    if (zend_atomic_bool* pFlag = m_pInterrupt.load())
        zend_atomic_bool_store_ex(pFlag, true);
}

void CStateGetterImplPhp82::SkipStatement(zend_op* pOpline)
{
    const auto head = m_heads.find(pOpline);
    const void* pSkipped = head != m_heads.end() ? head->second.pHandler : m_pNopHandler;
    if (m_skipped.emplace(pOpline, pOpline->handler).second)
        pOpline->handler = pSkipped;
}

void CStateGetterImplPhp82::MarkPass(const zend_execute_data* pFrame, const zend_op* pPosition)
{
    m_pMarkFrame = pFrame;
    m_pMarkFunction = pFrame->func;
    m_pMarkOpline = pPosition;
}

bool CStateGetterImplPhp82::TakeNewPass(const zend_execute_data* pFrame, const zend_op* pPosition)
{
    if (!m_pMarkFrame)
        return false;
    // The same frame entered anew (a later call of the function) starts before the mark.
    if (pFrame != m_pMarkFrame || pFrame->func != m_pMarkFunction || pPosition <= m_pMarkOpline)
    {
        m_pMarkFrame = nullptr;
        return true;
    }
    return false;
}

void CStateGetterImplPhp82::ResumeStatements()
{
    for (const auto& [pOpline, pHandler] : m_skipped)
    {
        if (pHandler == m_pUserHandler && pOpline->opcode != ZEND_EXT_STMT)
            ArmHead(pOpline);
        else
            pOpline->handler = pHandler;
    }
    m_skipped.clear();
    m_pMarkFrame = nullptr;
}

void CStateGetterImplPhp82::ForgetStatements(const zend_op_array* pOpArray)
{
    if (!pOpArray->opcodes)
        return;
    zend_op* pBegin = pOpArray->opcodes;
    if (!m_skipped.empty())
        m_skipped.erase(m_skipped.lower_bound(pBegin), m_skipped.lower_bound(pBegin + pOpArray->last));
    if (!m_heads.empty())
        m_heads.erase(m_heads.lower_bound(pBegin), m_heads.lower_bound(pBegin + pOpArray->last));
}

// --- statement opcodes taken out ---

EJump JumpOf(const zend_op& op)
{
    switch (op.opcode)
    {
    case ZEND_JMP:
    case ZEND_FAST_CALL:
        return EJump::Op1;
    case ZEND_JMPZ:
    case ZEND_JMPNZ:
    case ZEND_JMPZ_EX:
    case ZEND_JMPNZ_EX:
    case ZEND_JMP_SET:
    case ZEND_COALESCE:
    case ZEND_JMP_NULL:
    case ZEND_FE_RESET_R:
    case ZEND_FE_RESET_RW:
    case ZEND_ASSERT_CHECK:
        return EJump::Op2;
    case ZEND_CATCH:
        return (op.extended_value & ZEND_LAST_CATCH) ? EJump::None : EJump::Op2;
    case ZEND_FE_FETCH_R:
    case ZEND_FE_FETCH_RW:
        return EJump::Extended;
    default:
        return EJump::None;
    }
}

namespace
{

const zend_op* TargetOf(const zend_op& op, EJump eJump)
{
    switch (eJump)
    {
    case EJump::Op1: return OP_JMP_ADDR(&op, op.op1);
    case EJump::Op2: return OP_JMP_ADDR(&op, op.op2);
    case EJump::Extended: return ZEND_OFFSET_TO_OPLINE(&op, op.extended_value);
    case EJump::None: break;
    }
    return nullptr;
}

void SetTarget(zend_op& op, EJump eJump, const zend_op* pTarget)
{
    switch (eJump)
    {
    case EJump::Op1: ZEND_SET_OP_JMP_ADDR(&op, op.op1, pTarget); break;
    case EJump::Op2: ZEND_SET_OP_JMP_ADDR(&op, op.op2, pTarget); break;
    case EJump::Extended: op.extended_value = uint32_t(reinterpret_cast<const char*>(pTarget) - reinterpret_cast<const char*>(&op)); break;
    case EJump::None: break;
    }
}

// Opcodes whose op numbers live where this pass does not follow them: jump tables (offsets in a
// literal that other code may share) and the chain of delayed class declarations.
bool KeepsOpNumbersElsewhere(const zend_op& op)
{
    return op.opcode == ZEND_SWITCH_LONG || op.opcode == ZEND_SWITCH_STRING || op.opcode == ZEND_MATCH ||
           op.opcode == ZEND_DECLARE_CLASS_DELAYED;
}

} // namespace

bool CStateGetterImplPhp82::MayTakeOutStatements()
{
    return m_pUserHandler && m_pHeadHandler && MaySkipStatements() &&
           (CG(compiler_options) & ZEND_COMPILE_EXTENDED_STMT);
}

void CStateGetterImplPhp82::TakeOutStatements(zend_op_array* pMain, uint32_t nFunctionsBefore, uint32_t nClassesBefore)
{
    if (!MayTakeOutStatements() || !pMain->filename)
        return;
    std::unordered_set<const zend_op*> done;
    TakeOutOf(pMain, done);
    HashTable* pFunctions = EG(function_table);
    for (uint32_t i = nFunctionsBefore; i < pFunctions->nNumUsed; ++i)
    {
        Bucket* pBucket = pFunctions->arData + i;
        if (Z_TYPE(pBucket->val) == IS_UNDEF)
            continue;
        auto* pFunction = static_cast<zend_function*>(Z_PTR(pBucket->val));
        if (pFunction->type == ZEND_USER_FUNCTION && pFunction->op_array.filename == pMain->filename)
            TakeOutOf(&pFunction->op_array, done);
    }
    HashTable* pClasses = EG(class_table);
    for (uint32_t i = nClassesBefore; i < pClasses->nNumUsed; ++i)
    {
        Bucket* pBucket = pClasses->arData + i;
        if (Z_TYPE(pBucket->val) == IS_UNDEF)
            continue;
        auto* pClass = static_cast<zend_class_entry*>(Z_PTR(pBucket->val));
        if (pClass->type != ZEND_USER_CLASS || pClass->info.user.filename != pMain->filename)
            continue;
        void* pEntry;
        ZEND_HASH_MAP_FOREACH_PTR(&pClass->function_table, pEntry)
        {
            auto* pMethod = static_cast<zend_function*>(pEntry);
            if (pMethod->type == ZEND_USER_FUNCTION && pMethod->op_array.filename == pMain->filename)
                TakeOutOf(&pMethod->op_array, done);
        }
        ZEND_HASH_FOREACH_END();
    }
}

void CStateGetterImplPhp82::TakeOutOf(zend_op_array* pOpArray, std::unordered_set<const zend_op*>& done)
{
    if (!pOpArray->opcodes || !(pOpArray->fn_flags & ZEND_ACC_DONE_PASS_TWO) || !done.insert(pOpArray->opcodes).second)
        return;
    for (uint32_t i = 0; i < pOpArray->num_dynamic_func_defs; ++i)
        TakeOutOf(pOpArray->dynamic_func_defs[i], done);

    zend_op* pOps = pOpArray->opcodes;
    const uint32_t nLast = pOpArray->last;
    // Where a jump or an exception may land: a head reached there without its statement opcode
    // did not hear the statement, so its statement opcode stays.
    std::vector<bool> targets(std::size_t(nLast) + 1);
    std::vector<uint32_t> jumpTargets(nLast, 0);
    for (uint32_t i = 0; i < nLast; ++i)
    {
        if (KeepsOpNumbersElsewhere(pOps[i]))
            return;
        const EJump eJump = JumpOf(pOps[i]);
        if (eJump == EJump::None)
            continue;
        const std::ptrdiff_t nTarget = TargetOf(pOps[i], eJump) - pOps;
        if (nTarget < 0 || nTarget > std::ptrdiff_t(nLast))
            return; // not a jump this pass knows
        jumpTargets[i] = uint32_t(nTarget);
        targets[std::size_t(nTarget)] = true;
    }
    for (int i = 0; i < pOpArray->last_try_catch; ++i)
    {
        const zend_try_catch_element& block = pOpArray->try_catch_array[i];
        for (const uint32_t n : {block.try_op, block.catch_op, block.finally_op, block.finally_end})
            if (n <= nLast)
                targets[n] = true;
    }
    // A function's first opcodes receive its arguments; PHP enters past those it was passed.
    uint32_t nBody = 0;
    while (nBody < nLast && (pOps[nBody].opcode == ZEND_RECV || pOps[nBody].opcode == ZEND_RECV_INIT ||
                             pOps[nBody].opcode == ZEND_RECV_VARIADIC))
        ++nBody;

    std::vector<bool> out(nLast);
    uint32_t nOut = 0;
    for (uint32_t i = nBody; i + 1 < nLast; ++i)
    {
        const zend_op& head = pOps[i + 1];
        const user_opcode_handler_t pOther = zend_get_user_opcode_handler(head.opcode);
        if (pOps[i].opcode != ZEND_EXT_STMT || pOps[i].handler != m_pUserHandler || targets[i + 1] ||
            head.opcode == ZEND_EXT_STMT || head.opcode == ZEND_OP_DATA || (pOther && pOther != m_pHeadHandler))
            continue;
        out[i] = true;
        ++nOut;
    }
    if (nOut == 0)
        return;

    // Each opcode's new number: the statement opcodes taken out before it are gone; one taken
    // out becomes its head's.
    std::vector<uint32_t> renumbered(std::size_t(nLast) + 1);
    std::vector<uint32_t> lines; // of the statement opcodes taken out
    lines.reserve(nOut);
    uint32_t nGone = 0;
    for (uint32_t i = 0; i <= nLast; ++i)
    {
        renumbered[i] = i - nGone;
        if (i < nLast && out[i])
        {
            lines.push_back(pOps[i].lineno);
            ++nGone;
        }
    }
    constexpr auto kOpSize = int64_t(sizeof(zend_op));
    for (uint32_t i = 0; i < nLast; ++i)
    {
        if (out[i])
            continue;
        zend_op op = pOps[i];
        const int64_t nMoved = int64_t(i - renumbered[i]) * kOpSize; // literals are reached from the opcode
        if (op.op1_type == IS_CONST)
            op.op1.constant = uint32_t(int64_t(int32_t(op.op1.constant)) + nMoved);
        if (op.op2_type == IS_CONST)
            op.op2.constant = uint32_t(int64_t(int32_t(op.op2.constant)) + nMoved);
        zend_op& moved = pOps[renumbered[i]];
        moved = op;
        const EJump eJump = JumpOf(op);
        if (eJump != EJump::None)
            SetTarget(moved, eJump, pOps + renumbered[jumpTargets[i]]);
    }
    for (int i = 0; i < pOpArray->last_live_range; ++i)
    {
        zend_live_range& range = pOpArray->live_range[i];
        range.start = range.start <= nLast ? renumbered[range.start] : range.start;
        range.end = range.end <= nLast ? renumbered[range.end] : range.end;
    }
    for (int i = 0; i < pOpArray->last_try_catch; ++i)
    {
        zend_try_catch_element& block = pOpArray->try_catch_array[i];
        for (uint32_t* pN : {&block.try_op, &block.catch_op, &block.finally_op, &block.finally_end})
            if (*pN <= nLast)
                *pN = renumbered[*pN];
    }
    pOpArray->last = nLast - nOut;

    std::size_t nLine = 0;
    for (uint32_t i = 0; i < nLast; ++i)
    {
        if (!out[i])
            continue;
        zend_op* pHead = pOps + renumbered[i];
        m_heads[pHead] = SHead{lines[nLine++], pHead->handler};
        ArmHead(pHead);
    }
}

bool CStateGetterImplPhp82::HeadMarker(const zend_op* pHead, zend_op& marker) const
{
    const auto it = m_heads.find(pHead);
    if (it == m_heads.end())
        return false;
    // A statement opcode holds nothing but its line.
    marker = zend_op{};
    marker.opcode = ZEND_EXT_STMT;
    marker.op1_type = IS_UNUSED;
    marker.op2_type = IS_UNUSED;
    marker.result_type = IS_UNUSED;
    marker.handler = m_pUserHandler;
    marker.lineno = it->second.nLine;
    return true;
}

void CStateGetterImplPhp82::RegisterHeadKind(zend_uchar nOpcode)
{
    if (m_aHeadKinds[nOpcode])
        return;
    m_aHeadKinds[nOpcode] = true;
    if (m_bKindsOn)
        zend_set_user_opcode_handler(nOpcode, m_pHeadHandler);
}

void CStateGetterImplPhp82::SetHeadKinds()
{
    const bool bOn = m_compiling.empty() || m_compiling.back();
    if (bOn == m_bKindsOn)
        return;
    m_bKindsOn = bOn;
    for (int n = 0; n < 256; ++n)
        if (m_aHeadKinds[n])
            zend_set_user_opcode_handler(zend_uchar(n), bOn ? m_pHeadHandler : nullptr);
}

void CStateGetterImplPhp82::ArmHead(zend_op* pHead)
{
    RegisterHeadKind(pHead->opcode);
    pHead->handler = m_pUserHandler;
}

std::size_t CStateGetterImplPhp82::BeginCompile(bool bRunningCode)
{
    const std::size_t nDepth = m_compiling.size();
    m_compiling.push_back(bRunningCode);
    SetHeadKinds();
    return nDepth;
}

void CStateGetterImplPhp82::EndCompile(std::size_t nDepth)
{
    if (nDepth < m_compiling.size())
        m_compiling.resize(nDepth);
    SetHeadKinds();
}

void CStateGetterImplPhp82::DisarmHeads()
{
    for (auto& [pHead, head] : m_heads)
        const_cast<zend_op*>(pHead)->handler = head.pHandler;
    m_heads.clear();
    m_compiling.clear();
    for (int n = 0; n < 256; ++n)
        if (m_aHeadKinds[n])
        {
            if (m_bKindsOn)
                zend_set_user_opcode_handler(zend_uchar(n), nullptr);
            m_aHeadKinds[n] = false;
        }
    m_bKindsOn = true;
}

int CStateGetterImplPhp82::GetCallDepth()
{
    int n = 0;
    for (const zend_execute_data* pFrame = EG(current_execute_data); pFrame; pFrame = pFrame->prev_execute_data)
        ++n;
    return n;
}

// --- the call stack ---

std::string CStateGetterImplPhp82::GetVariables()
{
    std::string sOut;
    // A report is much like the last one: room for it at once spares copying a large text as it grows.
    sOut.reserve(m_nLastReportSize + m_nLastReportSize / 4 + 4096);
    CRecordWriter writer(sOut);
    zend_execute_data* pGlobal = GlobalFrame(EG(current_execute_data));
    for (zend_execute_data* pFrame = EG(current_execute_data); pFrame; pFrame = pFrame->prev_execute_data)
    {
        if (!pFrame->func || !ZEND_USER_CODE(pFrame->func->type))
            continue;
        m_visitedArrays.clear();
        m_visitedObjects.clear();
        const zend_function* pFunction = pFrame->func;
        const std::string_view name =
            pFunction->common.function_name ? View(pFunction->common.function_name) : std::string_view("MAIN");
        const long nLine = pFrame->opline ? long(pFrame->opline->lineno) : long(pFunction->op_array.line_start);
        const bool bGlobals = pFrame == pGlobal;
        AppendFunctionStart(sOut, name, View(pFunction->op_array.filename), nLine, bGlobals);
        if (bGlobals)
        {
            // $GLOBALS is no entry of the symbol table any more: the record shows the table itself.
            zval globals;
            ZVAL_ARR(&globals, &EG(symbol_table));
            SerializeVariable(writer, "GLOBALS", &globals, 0);
        }
        if (ZEND_CALL_INFO(pFrame) & ZEND_CALL_HAS_SYMBOL_TABLE)
            SerializeSymbolTable(writer, pFrame->symbol_table);
        else
            SerializeCompiledVariables(writer, pFrame);
        SerializeThis(writer, pFrame);
        AppendFunctionEnd(sOut);
    }
    writer.Finish();
    m_nLastReportSize = sOut.size();
    return sOut;
}

void CStateGetterImplPhp82::SerializeSymbolTable(CRecordWriter& writer, HashTable* pTable)
{
    zend_string* pKey;
    zval* pValue;
    ZEND_HASH_FOREACH_STR_KEY_VAL(pTable, pKey, pValue)
    {
        if (pKey)
            SerializeVariable(writer, View(pKey), pValue, 0);
    }
    ZEND_HASH_FOREACH_END();
}

void CStateGetterImplPhp82::SerializeCompiledVariables(CRecordWriter& writer, zend_execute_data* pFrame)
{
    const zend_op_array& code = pFrame->func->op_array;
    for (int i = 0; i < code.last_var; ++i)
        SerializeVariable(writer, View(code.vars[i]), ZEND_CALL_VAR_NUM(pFrame, i), 0);
}

void CStateGetterImplPhp82::SerializeVariable(CRecordWriter& writer, std::string_view name, zval* pValue, int nDepth)
{
    if (name.empty())
        return;
    // Slots of a symbol table point to the frame's variables; references (global, static, by-ref
    // arguments) to their values.
    while (Z_TYPE_P(pValue) == IS_INDIRECT)
        pValue = Z_INDIRECT_P(pValue);
    ZVAL_DEREF(pValue);
    switch (Z_TYPE_P(pValue))
    {
    case IS_NULL: writer.Simple(name, "NULL", "NULL"); return;
    case IS_FALSE: writer.Simple(name, "BOOL", "false"); return;
    case IS_TRUE: writer.Simple(name, "BOOL", "true"); return;
    case IS_LONG: writer.Simple(name, "LONG", std::to_string(Z_LVAL_P(pValue))); return;
    case IS_DOUBLE: writer.Simple(name, "DOUBLE", FormatDouble(Z_DVAL_P(pValue))); return;
    case IS_STRING:
    {
        std::string_view text = View(Z_STR_P(pValue));
        if (const void* pNul = std::memchr(text.data(), '\0', text.size()))
            text = text.substr(0, std::size_t(static_cast<const char*>(pNul) - text.data()));
        const std::size_t nRoom = writer.RoomLeft();
        writer.Simple(name, "STRING", text.substr(0, nRoom), text.size() > nRoom);
        return;
    }
    case IS_RESOURCE: writer.Simple(name, "RESOURCE ID", std::to_string(Z_RES_HANDLE_P(pValue))); return;
    case IS_ARRAY:
    {
        zend_array* pArray = Z_ARRVAL_P(pValue);
        const std::int32_t nId = ContainerId(pArray);
        // An immutable array holds neither references nor objects, so it closes no cycle; the
        // empty array and literals are shared by many variables and are written for each.
        const bool bTracked = !(GC_FLAGS(pArray) & IS_ARRAY_IMMUTABLE);
        if (bTracked && m_visitedArrays.count(pArray))
        {
            writer.Seriated(name, nId);
            return;
        }
        if (nDepth >= kMaxDepth || !writer.HasRoom())
        {
            writer.Truncated(name, "ARRAY", {}, nId);
            return;
        }
        if (bTracked)
            m_visitedArrays.insert(pArray);
        writer.Open(name, "ARRAY", {}, nId);
        SerializeHash(writer, pArray, nDepth + 1);
        writer.Close();
        return;
    }
    case IS_OBJECT:
    {
        zend_object* pObject = Z_OBJ_P(pValue);
        const std::int32_t nId = ContainerId(pObject);
        if (m_visitedObjects.count(pObject->handle))
        {
            writer.Seriated(name, nId);
            return;
        }
        const std::string_view className = View(pObject->ce->name);
        if (nDepth >= kMaxDepth || !writer.HasRoom())
        {
            writer.Truncated(name, "OBJECT", className, nId);
            return;
        }
        m_visitedObjects.insert(pObject->handle);
        writer.Open(name, "OBJECT", className, nId);
        SerializeObjectMembers(writer, pObject, nDepth + 1);
        writer.Close();
        return;
    }
    default: return; // unset slots and PHP's internal types
    }
}

void CStateGetterImplPhp82::SerializeHash(CRecordWriter& writer, HashTable* pTable, int nDepth)
{
    zend_ulong nIndex;
    zend_string* pKey;
    zval* pValue;
    std::string sName;
    ZEND_HASH_FOREACH_KEY_VAL(pTable, nIndex, pKey, pValue)
    {
        if (!writer.RoomForChild())
            break;
        sName = "[";
        if (pKey)
            sName += View(pKey);
        else
            sName += std::to_string(zend_long(nIndex));
        sName += ']';
        SerializeVariable(writer, sName, pValue, nDepth);
    }
    ZEND_HASH_FOREACH_END();
}

void CStateGetterImplPhp82::SerializeObjectMembers(CRecordWriter& writer, zend_object* pObject, int nDepth)
{
    SerializeClassProperties(writer, pObject, nDepth);
    // The public ones, declared or not, from the object's own table. The keys of the others start
    // with a NUL byte: they were written above.
    HashTable* pProperties = pObject->handlers->get_properties(pObject);
    if (!pProperties)
        return;
    zend_string* pKey;
    zval* pValue;
    ZEND_HASH_FOREACH_STR_KEY_VAL(pProperties, pKey, pValue)
    {
        if (!writer.RoomForChild())
            break;
        if (pKey && ZSTR_LEN(pKey) > 0 && ZSTR_VAL(pKey)[0] != '\0')
            SerializeVariable(writer, View(pKey), pValue, nDepth);
    }
    ZEND_HASH_FOREACH_END();
}

void CStateGetterImplPhp82::SerializeClassProperties(CRecordWriter& writer, zend_object* pObject, int nDepth)
{
    zend_class_entry* pClass = pObject->ce;
    zval* pStatics = CE_STATIC_MEMBERS(pClass);
    zend_string* pKey;
    void* pEntry;
    ZEND_HASH_FOREACH_STR_KEY_PTR(&pClass->properties_info, pKey, pEntry)
    {
        const auto* pInfo = static_cast<const zend_property_info*>(pEntry);
        if (!writer.RoomForChild())
            break;
        if (!pKey)
            continue;
        if (pInfo->flags & ZEND_ACC_STATIC)
        {
            // Statics not yet initialised are left out: initialising them may run an autoloader.
            if (pStatics)
                SerializeVariable(writer, View(pKey), &pStatics[pInfo->offset], nDepth);
        }
        else if (pInfo->flags & (ZEND_ACC_PRIVATE | ZEND_ACC_PROTECTED))
            SerializeVariable(writer, View(pKey), OBJ_PROP(pObject, pInfo->offset), nDepth);
    }
    ZEND_HASH_FOREACH_END();
}

void CStateGetterImplPhp82::SerializeStaticProperties(CRecordWriter& writer, zend_class_entry* pClass, int nDepth)
{
    zval* pStatics = CE_STATIC_MEMBERS(pClass);
    if (!pStatics)
        return;
    zend_string* pKey;
    void* pEntry;
    ZEND_HASH_FOREACH_STR_KEY_PTR(&pClass->properties_info, pKey, pEntry)
    {
        const auto* pInfo = static_cast<const zend_property_info*>(pEntry);
        if (!writer.RoomForChild())
            break;
        if (pKey && (pInfo->flags & ZEND_ACC_STATIC))
            SerializeVariable(writer, View(pKey), &pStatics[pInfo->offset], nDepth);
    }
    ZEND_HASH_FOREACH_END();
}

void CStateGetterImplPhp82::SerializeThis(CRecordWriter& writer, zend_execute_data* pFrame)
{
    if (Z_TYPE(pFrame->This) == IS_OBJECT)
    {
        // Written in full even when a variable showed it already; what it holds that leads back to
        // it ends as SERIATED.
        zend_object* pObject = Z_OBJ(pFrame->This);
        m_visitedObjects.insert(pObject->handle);
        writer.OpenThis(View(pObject->ce->name));
        SerializeObjectMembers(writer, pObject, 1);
        writer.Close();
    }
    else if (pFrame->func->common.scope)
        SerializeStaticProperties(writer, pFrame->func->common.scope, 0);
}

} // namespace QM::Stepper::Engine
