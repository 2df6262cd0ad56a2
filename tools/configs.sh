# The switches of the two build folders, sourced by tools/run.sh and
# tools/test.sh. Both configure the folder `build` with the same switches,
# so that whichever runs first, the other finds its objects current and
# builds only what it adds. docs/DEVELOPING.md gives the same lists.

# The normal build (GCC, optimised): the program, qvtool, the benchmarks
# and the tests only it runs (tests/CMakeLists.txt, QV_TEST_SET=release).
# Not batched: every file compiles on its own, as in any build a developer
# configures, so a forgotten include fails here and not only on a desk.
QV_NORMAL_BUILD=(-DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON -DQV_TEST_SET=release -DQV_BENCH=ON -DQV_WITH_GUI=ON
                 -DQV_UNITY_BUILD=OFF)

# The sanitizer build (clang, AddressSanitizer and UndefinedBehaviorSanitizer):
# every toolkit-free suite and the fuzz targets. Batched: it compiles the
# most code, and tools/check-includes.py checks its files on their own.
QV_SANITIZER_BUILD=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
                    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"
                    -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_WITH_GUI=OFF -DQV_BENCH=OFF -DQV_TEST_SET=all -DQV_UNITY_BUILD=ON)

# The folder tools/check-includes.py reads its flags from: a configuration
# with every test (and the allocation-failure sweep) and nothing built.
QV_CHECK_BUILD=(-DCMAKE_BUILD_TYPE=Release -DQV_TESTS=ON -DQV_TEST_SET=all -DQV_BENCH=ON -DQV_WITH_GUI=ON
                -DQV_ALLOC_COUNTDOWN=ON -DQV_UNITY_BUILD=OFF)
