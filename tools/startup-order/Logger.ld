/* The functions a start of the program runs, placed together at the front of the text so that
   the start touches (and the kernel maps) as few pages of the file as it can. Written by
   tools/startup-order/record from a recorded start: rerun it after large changes. A name that no
   longer exists matches nothing; a function that is new lies with the rest of the text. */
SECTIONS
{
  .text.startup_run :
  {
    /* Run at every start whatever the recording saw: the C runtime's start code (its files'
       text is not split by function) and the static constructors of every source. */
    *crt*.o(.text)
    *(.text.startup .text.startup.*)
    *(.text._ZN12_GLOBAL__N_116WriteMessageLineEiSt17basic_string_viewIcSt11char_traitsIcEEiS3_)
    *(.text._ZN2QM3Log14CMessageWriterC1ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiRKNS3_IwS4_IwESaIwEEE)
    *(.text._ZN2QM3Log14CMessageWriterC2ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiRKNS3_IwS4_IwESaIwEEE)
    *(.text._ZN2QM3Log6Detail12_GLOBAL__N_110OpenAppendERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEENS1_8ELogFileE.isra.0)
    *(.text._ZN2QM3Log6Detail7OpenLogENS1_8ELogFileE)
  }
}
INSERT BEFORE .text;
