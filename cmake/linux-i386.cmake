# 32-bit x86 Linux, static, run under qemu-i386: the release build is 32-bit, and this
# kernel runs no 32-bit code. Sizes and offsets past 4 GiB need the 64-bit file
# interface, and times the 64-bit time_t, as the mingw run-time gives the release build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(i386_flags "-m32 -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_C_FLAGS_INIT "${i386_flags}")
set(CMAKE_CXX_FLAGS_INIT "${i386_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
find_program(QEMU_I386 qemu-i386 REQUIRED)
# -cpu max: the emulated processor has SSE2 and AVX2, so every lane kernel a 32-bit
# build holds runs.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_I386} -cpu max)
