// Stands for a PHP module in the detection's tests: built thread-safe it exports what a
// thread-safe PHP exports.
#ifdef QM_TEST_THREAD_SAFE
extern "C" __attribute__((visibility("default"))) void* tsrm_get_ls_cache()
{
    return nullptr;
}
#else
extern "C" __attribute__((visibility("default"))) int qm_test_nts_marker()
{
    return 0;
}
#endif
