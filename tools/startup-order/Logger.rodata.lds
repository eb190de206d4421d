/* The read-only data a start of the program reads, placed together beside the rest of the file's
   read-only data so that the start touches (and the kernel maps) as few of its pages as it can.
   Written by tools/startup-order/record-rodata from a recorded start: rerun it after large changes.
   A name that no longer exists matches nothing; new data lies with the rest. */
SECTIONS
{
  /* A page of its own after the text, which the default script would otherwise give .rodata only
     after this section (the kernel maps around a touch only within one mapping). */
  . = ALIGN(CONSTANT (MAXPAGESIZE));
  .rodata.startup_run :
  {
    *(.rodata._ZN12_GLOBAL__N_116WriteMessageLineEiSt17basic_string_viewIcSt11char_traitsIcEEiS3_.str1.1)
    *(.rodata._ZN2QM3Log12CStackWriterD2Ev.str1.1)
    *(.rodata._ZN2QM3Log16CExceptionWriterC2ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiS9_.str1.1)
    *(.rodata._ZN2QM3Log21CSpecialMessageWriterC2ERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE.str1.1)
    *(.rodata._ZN2QM3Log6Detail10DumpStacksENS1_6EStackE.str1.1)
    *(.rodata._ZN2QM3Log6Detail12_GLOBAL__N_110OpenAppendERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEENS1_8ELogFileE.isra.0.str1.1)
    *(.rodata._ZN2QM3Log6Detail18DumpStacksForCrashENS1_6EStackEi.str1.1)
    *(.rodata._ZN2QM3Log6Detail8PushNameENS1_6EStackERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE.str1.1)
    *(.rodata._ZN9CProfileraSERKS_.str1.1)
    *(.rodata._ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE10_M_replaceEmmPKcm.str1.1)
    *(.rodata._ZZNSt8__detail18__to_chars_10_implIjEEvPcjT_E8__digits)
    *(.rodata._ZZNSt8__detail18__to_chars_10_implImEEvPcjT_E8__digits)
    *Logger/CMakeFiles/Logger_objects.dir/Unity/unity_0_cxx.cxx.o(.rodata.cst16)
    *Logger/CMakeFiles/Logger_objects.dir/Unity/unity_0_cxx.cxx.o(.rodata.cst2)
    *Logger/CMakeFiles/Logger_objects.dir/Unity/unity_0_cxx.cxx.o(.rodata.cst4)
  }
}
INSERT BEFORE .rodata;
