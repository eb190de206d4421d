// The engine as PHP loads it: the module record that `extension=` finds through get_module, the
// Zend extension it registers for the statement and call hooks, the INI entries, the phpinfo()
// table, and the hooks that hand each event of the served request to the session core.

#include "QMStepper/QmPhpDebugger/DebuggerImpl/DebugSession.h"
#include "QMStepper/QmPhpDebugger/Php82/StateGetterImplPhp82.h"

#include "php.h"
#include "ext/standard/info.h"
#include "zend_extensions.h"
#include "zend_vm.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#define QM_ENGINE_NAME "Quillmere PHP Debugger"
#define QM_ENGINE_VERSION "5.4.0"

namespace
{

using QM::Stepper::Engine::CDebugSession;
using QM::Stepper::Engine::CStateGetterImplPhp82;
using QM::Stepper::Engine::EJump;
using QM::Stepper::Engine::JumpOf;

// The installation reads the engine's version from the file without loading it: the one place
// this text stands. Nothing refers to it, so it is kept from the link's removal of what nothing
// refers to too (retain), not only from the compiler's.
[[gnu::used, gnu::retain]] const char kVersionMark[] = "QMStepperVersion=" QM_ENGINE_VERSION;

// Made when the library is loaded, in this order; the session's channel starts closed.
CStateGetterImplPhp82 g_getter;
CDebugSession g_session(g_getter);

// The served request: one thread of the process at a time is debugged.
std::atomic<bool> g_bServing{false};
#ifdef ZTS
std::atomic<THREAD_T> g_servedThread{};
bool IsServedThread()
{
    return g_bServing.load(std::memory_order_acquire) && g_servedThread.load(std::memory_order_relaxed) == tsrm_thread_id();
}
#else
// Without threads every request is the process's one thread: a plain flag, read by every hook.
bool g_bServedHere = false;
bool IsServedThread()
{
    return g_bServedHere;
}
#endif

// The key is read from the configuration at start-up only (TakeKeySetting): the entry holds its
// mask, which nothing changes afterwards (not a script, not a folder's or a server's own
// settings), so that what scripts can read of it stays a mask.
int OnKeyChange(zend_ini_entry*, zend_string*, void*, void*, void*, int nStage)
{
    return nStage == ZEND_INI_STAGE_STARTUP ? SUCCESS : FAILURE;
}

PHP_INI_BEGIN()
    PHP_INI_ENTRY("qmport", "6000", PHP_INI_ALL, nullptr)
    // The key the IDE proves itself with.
    PHP_INI_ENTRY("qmkey", "", PHP_INI_SYSTEM, OnKeyChange)
PHP_INI_END()

// A statement runs in pFrame, whose opline is its statement opcode; pPosition is the statement's
// place in its op array (that opcode, or the head that stands for it).
void HearStatement(zend_execute_data* pFrame, const zend_op* pPosition)
{
    if (g_session.IsConnected() && IsServedThread())
    {
        if (g_getter.TakeNewPass(pFrame, pPosition))
            g_session.ForgetLastLine();
        g_session.OnStatement(int(pFrame->opline->lineno));
    }
}

// After a statement was heard: one on a breakpoint's line marks its pass (whatever the mode and
// whether or not statements are skipped).
void MarkBreakpointPass(zend_execute_data* pFrame, const zend_op* pPosition, int nLine)
{
    if (g_session.MarksPass(nLine))
        g_getter.MarkPass(pFrame, pPosition);
}

void StatementHook(zend_execute_data* pFrame)
{
    // The statement's own opline is saved in its frame before the hooks run.
    const zend_op* pStatement = pFrame->opline;
    HearStatement(pFrame, pStatement);
    if (IsServedThread())
        MarkBreakpointPass(pFrame, pStatement, int(pStatement->lineno));
}

// After a statement was heard through the engine's opcode handler: one that cannot stop before
// the next command is taken out of the compiled code until then; one that stays marks its pass
// when it is on a breakpoint's line.
void SkipOrMark(zend_execute_data* execute_data, zend_op* pPosition, int nLine)
{
    if (!IsServedThread())
        return;
    if (g_getter.MaySkipStatements() && g_session.MaySkipStatement(nLine))
        g_getter.SkipStatement(pPosition);
    else
        MarkBreakpointPass(execute_data, pPosition, nLine);
}

// The statement events through an opcode handler of the engine's own: PHP's way to them walks
// the list of Zend extensions at every statement, which more than doubles the time of a debugged
// script's tight loops. The opline is saved in the frame, as for the hook.
int StatementOpcode(zend_execute_data* execute_data)
{
    auto* pOpline = const_cast<zend_op*>(EX(opline));
    if (!EG(no_extensions))
    {
        const int nLine = int(pOpline->lineno);
        HearStatement(execute_data, pOpline);
        SkipOrMark(execute_data, pOpline, nLine);
    }
    EX(opline) = pOpline + 1;
    return ZEND_USER_OPCODE_CONTINUE;
}

// A head whose statement opcode was taken out: while the statement is heard, the frame shows
// that opcode (its line is the statement's, which the head's need not be: "$a =\n f();"), then
// PHP runs the head with its own handler of the head's kind.
int HeadOpcode(zend_execute_data* execute_data)
{
    auto* pHead = const_cast<zend_op*>(EX(opline));
    zend_op marker;
    if (!EG(no_extensions) && g_getter.HeadMarker(pHead, marker))
    {
        EX(opline) = &marker;
        HearStatement(execute_data, pHead);
        SkipOrMark(execute_data, pHead, int(marker.lineno));
        EX(opline) = pHead;
    }
    return ZEND_USER_OPCODE_DISPATCH;
}

// The IDE's requests and the time limit's re-arming arrive here, when the channel watcher has
// set PHP's interrupt flag: at the next jump back or call of the running script.
void (*g_pPreviousInterrupt)(zend_execute_data*) = nullptr;

void InterruptHook(zend_execute_data* pFrame)
{
    if (g_pPreviousInterrupt)
        g_pPreviousInterrupt(pFrame);
    if (!g_session.IsConnected() || !IsServedThread())
        return;
    const bool bCode = pFrame && pFrame->func && ZEND_USER_CODE(pFrame->func->type) && pFrame->opline;
    g_session.OnInterrupt(bCode ? int(pFrame->opline->lineno) : -1);
}

// Whether a jump of the op array (still in op numbers, before PHP's second pass) may land on the
// op numbered nTarget; true also for jumps whose targets are not read here.
bool MayJumpTo(const zend_op_array* pOpArray, uint32_t nTarget)
{
    for (int i = 0; i < pOpArray->last_try_catch; ++i)
    {
        const zend_try_catch_element& block = pOpArray->try_catch_array[i];
        if (block.try_op == nTarget || block.catch_op == nTarget || block.finally_op == nTarget ||
            block.finally_end == nTarget)
            return true;
    }
    for (uint32_t i = 0; i < pOpArray->last; ++i)
    {
        const zend_op& op = pOpArray->opcodes[i];
        switch (op.opcode)
        {
        case ZEND_BRK:
        case ZEND_CONT:
            for (int j = 0; j < CG(context).last_brk_cont; ++j)
            {
                const zend_brk_cont_element& loop = CG(context).brk_cont_array[j];
                if (uint32_t(loop.brk) == nTarget || uint32_t(loop.cont) == nTarget)
                    return true;
            }
            continue;
        case ZEND_GOTO:
        case ZEND_SWITCH_LONG:
        case ZEND_SWITCH_STRING:
        case ZEND_MATCH:
        case ZEND_FAST_CALL:
        case ZEND_CATCH:
            return true;
        default:
            break;
        }
        switch (JumpOf(op))
        {
        case EJump::Op1:
            if (op.op1.opline_num == nTarget)
                return true;
            break;
        case EJump::Op2:
            if (op.op2.opline_num == nTarget)
                return true;
            break;
        case EJump::Extended:
            if (op.extended_value == nTarget)
                return true;
            break;
        case EJump::None:
            break;
        }
    }
    return false;
}

// A loop's condition is compiled as the comparison, the statement event and the conditional
// jump. The event between them keeps PHP from fusing the comparison with its jump, which costs a
// running loop more than the event itself. The event goes before the comparison instead: it
// still comes once per test of the condition, on the same line, and nothing can run between
// the comparison and its jump. Only where nothing jumps to the event itself.
void MoveConditionEvents(zend_op_array* pOpArray)
{
    zend_op* pOps = pOpArray->opcodes;
    for (uint32_t k = 0; k + 2 < pOpArray->last; ++k)
    {
        zend_op& compare = pOps[k];
        const zend_op& event = pOps[k + 1];
        const zend_op& jump = pOps[k + 2];
        if (event.opcode != ZEND_EXT_STMT || (jump.opcode != ZEND_JMPZ && jump.opcode != ZEND_JMPNZ) ||
            compare.result_type != IS_TMP_VAR || jump.op1_type != IS_TMP_VAR || jump.op1.var != compare.result.var ||
            !zend_is_smart_branch(&compare) || MayJumpTo(pOpArray, k + 1))
            continue;
        std::swap(pOps[k], pOps[k + 1]);
        pOps[k + 1].result_type |= jump.opcode == ZEND_JMPZ ? IS_SMART_BRANCH_JMPZ : IS_SMART_BRANCH_JMPNZ;
        ++k;
    }
}

void OpArrayHandler(zend_op_array* pOpArray)
{
    bool bEvents = false;
    for (uint32_t i = 0; i < pOpArray->last && !bEvents; ++i)
        bEvents = pOpArray->opcodes[i].opcode == ZEND_EXT_STMT;
    if (bEvents)
        MoveConditionEvents(pOpArray);
}

void OpArrayDtor(zend_op_array* pOpArray)
{
    g_getter.ForgetStatements(pOpArray);
}

// The handler PHP gives an opcode of the kind, as it would compile one.
const void* HandlerOf(zend_uchar nOpcode)
{
    zend_op op{};
    op.opcode = nOpcode;
    op.op1_type = IS_UNUSED;
    op.op2_type = IS_UNUSED;
    op.result_type = IS_UNUSED;
    zend_vm_set_opcode_handler(&op);
    return op.handler;
}

bool IniSet(const char* pszName)
{
    bool bExists = false;
    const char* pszValue = zend_ini_string_ex(pszName, std::strlen(pszName), 0, &bExists);
    return bExists && pszValue && *pszValue && std::strcmp(pszValue, "0") != 0;
}

// The opcode handler stands in for PHP's walk only where nothing else needs that walk: no other
// extension hears statements (it would hear none), no one else handles the opcode, and OPcache's
// JIT is not set up (it refuses to run beside handlers of other extensions, and says so). It is
// set before any script is compiled in any process of the server: compiled code that an opcode
// cache shares between processes keeps the handler it was compiled with.
bool MayHandleStatementOpcode()
{
    if (zend_get_user_opcode_handler(ZEND_EXT_STMT))
        return false;
    for (zend_llist_element* pElement = zend_extensions.head; pElement; pElement = pElement->next)
    {
        const auto* pExtension = reinterpret_cast<const zend_extension*>(pElement->data);
        if (pExtension->statement_handler && pExtension->statement_handler != StatementHook)
            return false;
    }
    return !(zend_get_extension("Zend OPcache") && IniSet("opcache.jit_buffer_size"));
}

// Every script the process compiles itself comes here; OPcache, set up after the engine, calls
// it for what it compiles too.
zend_op_array* (*g_pPreviousCompileFile)(zend_file_handle*, int) = nullptr;
zend_op_array* (*g_pPreviousCompileString)(zend_string*, const char*, zend_compile_position) = nullptr;

// PHP code that runs inside a compile (a user error handler that PHP calls for a deprecation)
// runs with the heads' user handlers, which the compile's own opcodes may not get.
void (*g_pExecuteOutsideCompile)(zend_execute_data*) = nullptr;

void ExecuteInsideCompile(zend_execute_data* pFrame)
{
    const std::size_t nDepth = g_getter.BeginCompile(true);
    g_pExecuteOutsideCompile(pFrame);
    g_getter.EndCompile(nDepth);
}

// Runs the compile and what follows it; true when it ended in a fatal error (PHP's bailout), which
// ends the request, though a caller may catch it (opcache_compile_file).
template <class FCompile>
bool CompileCatching(bool bOptimize, FCompile& compile, zend_op_array** ppOpArray)
{
    const uint32_t nFunctions = EG(function_table)->nNumUsed;
    const uint32_t nClasses = EG(class_table)->nNumUsed;
    bool bBailedOut = false;
    zend_try
    {
        *ppOpArray = compile();
        if (*ppOpArray && !EG(exception))
        {
            if (bOptimize)
                g_getter.OptimizeOwnCompile(*ppOpArray, nFunctions);
            g_getter.TakeOutStatements(*ppOpArray, nFunctions, nClasses);
        }
    }
    zend_catch
    {
        bBailedOut = true;
    }
    zend_end_try();
    return bBailedOut;
}

// A compile of the debugged request: no opcode kind has the heads' user handler meanwhile, and
// what it compiled loses its statement opcodes where heads can stand for them. A script compiled
// past OPcache set aside for the request goes through PHP's optimiser as OPcache's copy would,
// so that the request runs it about as fast (eval()'d code OPcache never optimises).
template <class FCompile>
zend_op_array* CompileOwn(bool bOptimize, FCompile compile)
{
    const bool bOutermost = zend_execute_ex != ExecuteInsideCompile;
    if (bOutermost)
    {
        g_pExecuteOutsideCompile = zend_execute_ex;
        zend_execute_ex = ExecuteInsideCompile;
    }
    const std::size_t nDepth = g_getter.BeginCompile(false);
    zend_op_array* pOpArray = nullptr;
    const bool bBailedOut = CompileCatching(bOptimize, compile, &pOpArray);
    g_getter.EndCompile(nDepth);
    if (bOutermost && zend_execute_ex == ExecuteInsideCompile)
        zend_execute_ex = g_pExecuteOutsideCompile;
    if (bBailedOut)
        zend_bailout();
    return pOpArray;
}

zend_op_array* CompileFile(zend_file_handle* pHandle, int nType)
{
    if (!IsServedThread() || (!g_getter.IsCacheAside() && !g_getter.MayTakeOutStatements()))
        return g_pPreviousCompileFile(pHandle, nType);
    return CompileOwn(g_getter.IsCacheAside(), [&] { return g_pPreviousCompileFile(pHandle, nType); });
}

zend_op_array* CompileString(zend_string* pSource, const char* pszFile, zend_compile_position position)
{
    if (!IsServedThread() || !g_getter.MayTakeOutStatements())
        return g_pPreviousCompileString(pSource, pszFile, position);
    return CompileOwn(false, [&] { return g_pPreviousCompileString(pSource, pszFile, position); });
}

int ZendStartup(zend_extension*)
{
    g_getter.TakeKeySetting();
    zend_register_ini_entries(ini_entries, 0);
    if (MayHandleStatementOpcode())
    {
        zend_set_user_opcode_handler(ZEND_EXT_STMT, StatementOpcode);
        g_getter.AllowCacheAside();
        g_pPreviousCompileFile = zend_compile_file;
        zend_compile_file = CompileFile;
        g_pPreviousCompileString = zend_compile_string;
        zend_compile_string = CompileString;
        g_getter.AllowSkipping(HandlerOf(ZEND_NOP));
        // The statement opcode's kind has a user handler: PHP gives it the user opcode handler.
        g_getter.AllowHeads(HandlerOf(ZEND_EXT_STMT), HeadOpcode);
    }
    g_pPreviousInterrupt = zend_interrupt_function;
    zend_interrupt_function = InterruptHook;
    return SUCCESS;
}

void CallBeginHook(zend_execute_data*)
{
    if (g_session.IsConnected() && IsServedThread())
        g_session.OnFunctionBegin();
}

void CallEndHook(zend_execute_data*)
{
    if (g_session.IsConnected() && IsServedThread())
        g_session.OnFunctionEnd();
}

int NoCheck(int)
{
    return 0;
}

int NoBuildCheck(const char*)
{
    return 0;
}

zend_extension g_zendExtension = {
    QM_ENGINE_NAME,
    QM_ENGINE_VERSION,
    "Quillmere Software",
    "https://quillmere.org/",
    "Copyright (c) Quillmere Software",
    ZendStartup,
    nullptr, // shutdown
    nullptr, // activate
    nullptr, // deactivate
    nullptr, // message handler
    OpArrayHandler,
    StatementHook,
    CallBeginHook,
    CallEndHook,
    nullptr, // op-array constructor
    OpArrayDtor,
    NoCheck,
    NoBuildCheck,
    nullptr, // op-array persist calc
    nullptr, // op-array persist
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr, // handle
    -1,      // resource number
};

PHP_MINIT_FUNCTION(qm_step)
{
    // A second copy of the engine in the process finds the first one's hooks in place.
    if (zend_get_extension(QM_ENGINE_NAME))
        return SUCCESS;
    zend_register_extension(&g_zendExtension, nullptr);
    return SUCCESS;
}

PHP_MSHUTDOWN_FUNCTION(qm_step)
{
    return SUCCESS;
}

PHP_RINIT_FUNCTION(qm_step)
{
    bool bFree = false;
    if (!g_bServing.compare_exchange_strong(bFree, true, std::memory_order_acq_rel))
        return SUCCESS; // another thread's request is being debugged: this one runs as without us
#ifdef ZTS
    g_servedThread.store(tsrm_thread_id(), std::memory_order_relaxed);
#else
    g_bServedHere = true;
#endif
    g_getter.SetInterruptFlag(&EG(vm_interrupt));
    g_session.RequestStart();
    return SUCCESS;
}

PHP_RSHUTDOWN_FUNCTION(qm_step)
{
    if (!IsServedThread())
        return SUCCESS;
    g_session.RequestEnd();
#ifdef ZTS
    g_servedThread.store(THREAD_T{}, std::memory_order_relaxed);
#else
    g_bServedHere = false;
#endif
    g_bServing.store(false, std::memory_order_release);
    return SUCCESS;
}

PHP_MINFO_FUNCTION(qm_step)
{
    php_info_print_table_start();
    php_info_print_table_colspan_header(2, const_cast<char*>("Php Debugger for Quillmere IDE"));
    php_info_print_table_row(2, "Debugger Version", QM_ENGINE_VERSION);
    php_info_print_table_end();
}

// The engine adds no PHP functions.
const zend_function_entry g_functions[] = {PHP_FE_END};

} // namespace

extern "C" {

zend_module_entry qm_step_module_entry = {
    STANDARD_MODULE_HEADER,
    QM_ENGINE_NAME,
    g_functions,
    PHP_MINIT(qm_step),
    PHP_MSHUTDOWN(qm_step),
    PHP_RINIT(qm_step),
    PHP_RSHUTDOWN(qm_step),
    PHP_MINFO(qm_step),
    QM_ENGINE_VERSION,
    STANDARD_MODULE_PROPERTIES,
};

ZEND_DLEXPORT zend_module_entry* get_module()
{
    return &qm_step_module_entry;
}

struct SStepperVersion
{
    std::int32_t nMajor;
    std::int32_t nMinor;
    std::int32_t nBuild;
};

ZEND_DLEXPORT SStepperVersion GetStepperVersion()
{
    return {5, 4, 0};
}

} // extern "C"
