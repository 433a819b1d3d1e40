# The benchmark program (Windows build, runs under Wine on the stand-in host).
add_executable(picture_bench bench/picture_bench.cpp)
target_link_libraries(picture_bench PRIVATE standin)
target_compile_options(picture_bench PRIVATE -Wall -Wextra -Wno-unused-parameter)
target_link_options(picture_bench PRIVATE -static -static-libgcc -static-libstdc++)
# It loads the deliverable from dist/ at run time.
add_dependencies(picture_bench YVKPicturePlugin)

# The table's verdicts (goals, met or not, best of rounds) on small fixtures; runs natively.
add_test(NAME bench_table COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/bench/test_table.py)
