/* The functions a start of the program runs, placed together at the front of the text so that
   the start touches (and the kernel maps) as few pages of the file as it can. Written by
   tools/startup-order/record from a recorded start: rerun it after large changes. A name that no
   longer exists matches nothing; a function that is new lies with the rest of the text. */
SECTIONS
{
  .text.startup_run :
  {
    /* Run at every start whatever the recording saw: the C runtime's start code, the processor
       feature probe the compiler's runtime library runs before the constructors and the
       resource compiler's registration functions (their files' text is not split by function),
       and the static constructors of every source. */
    *crt*.o(.text)
    *libgcc.a:cpuinfo.o(.text)
    *qrc_*.o(.text)
    *(.text.startup .text.startup.*)
    *(.text._ZN12_GLOBAL__N_116WriteMessageLineEiSt17basic_string_viewIcSt11char_traitsIcEEiS3_)
    *(.text._ZN2QM3Log14CMessageWriterC1ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiRKNS3_IwS4_IwESaIwEEE)
    *(.text._ZN2QM3Log14CMessageWriterC2ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiRKNS3_IwS4_IwESaIwEEE)
    *(.text._ZN2QM3Log6Detail12_GLOBAL__N_110OpenAppendERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEENS1_8ELogFileE)
    *(.text._ZN2QM3Log6Detail12_GLOBAL__N_110OpenAppendERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEENS1_8ELogFileE.isra.0)
    *(.text._ZN2QM3Log6Detail7OpenLogENS1_8ELogFileE)
    *(.text._ZNSt10lock_guardISt15recursive_mutexED1Ev)
    *(.text._ZNSt10lock_guardISt15recursive_mutexED2Ev)
    *(.text._ZNSt10lock_guardISt5mutexED1Ev)
    *(.text._ZNSt10lock_guardISt5mutexED2Ev)
    *(.text._ZNSt15recursive_mutex4lockEv)
    *(.text._ZNSt5mutex4lockEv)
    *(.text._ZNSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS5_EED1Ev)
    *(.text._ZNSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaIS5_EED2Ev)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE12_M_constructEmc)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6appendEPKc)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE6appendEPKcm.isra.0)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE7_S_copyEPcPKcm)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE7_S_moveEPcPKcm)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_appendEPKcm)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_createERmm.isra.0)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9_M_mutateEmmPKcm)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE9push_backEc)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC1EOS4_)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC1ERKS4_)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2EOS4_)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC2ERKS4_)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC4IS3_EEPKcRKS3_.constprop.0)
    *(.text._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEpLERKS4_.isra.0)
    *(.text._ZNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEaSEOS4_.isra.0)
    *(.text._ZNSt7__cxx119to_stringEi)
  }
}
INSERT BEFORE .text;
