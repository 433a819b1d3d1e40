# uint64_t CallMisaligned(const void* function, const uint32_t* words, int count, double* dbl)
# Calls function with the words as its cdecl arguments on a stack that is 4 but not 16 byte aligned
# at the call, as a host that only keeps the 32-bit convention's alignment does.
        .text
        .globl _CallMisaligned
_CallMisaligned:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %esi
        pushl   %edi
        pushl   %ebx
        movl    16(%ebp), %ecx          # count
        movl    12(%ebp), %esi          # words
        leal    32(,%ecx,4), %eax
        movl    %esp, %edx
        subl    %eax, %edx
        andl    $-16, %edx
        addl    $4, %edx                # esp at the call: 16k + 4
        movl    %edx, %esp
        testl   %ecx, %ecx
        jz      2f
1:      movl    -4(%esi,%ecx,4), %eax
        movl    %eax, -4(%esp,%ecx,4)
        decl    %ecx
        jnz     1b
2:      call    *8(%ebp)
        movl    20(%ebp), %ecx          # dbl
        testl   %ecx, %ecx
        jz      3f
        fstpl   (%ecx)
3:      leal    -12(%ebp), %esp
        popl    %ebx
        popl    %edi
        popl    %esi
        popl    %ebp
        ret
