# Warnings are errors in our own builds (scripts/build and CI turn on
# PAGELIFT_WERROR), never in a user's or packager's plain build. Third-party
# headers come in as system headers through their imported targets so they do
# not trip our flags.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# One assert policy for every build type: asserts stay on. They guard
# programmer errors (a main-thread entry point called from a worker, a broken
# invariant) and cost little, so Release and the devices keep them too.
foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
  foreach(lang C CXX)
    string(REPLACE "-DNDEBUG" "" CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
  endforeach()
endforeach()

add_compile_options(-Wall -Wextra)
if(PAGELIFT_WERROR)
  add_compile_options(-Werror)
endif()

# Our own builds keep line tables only: backtraces and sanitizer reports name
# functions and lines, while full debug information made every statically
# linked test binary hundreds of megabytes and a build tree several gigabytes.
# A plain build keeps its build type's own -g.
if(PAGELIFT_LINE_TABLES_ONLY)
  add_compile_options(-g1)
endif()

if(PAGELIFT_SANITIZE)
  # -O1, the sanitizers' own advice, whatever the build type: instrumented code
  # compiles in about half the time it takes at -O2, and the optimiser folds
  # away fewer of the accesses the checks watch. The other builds run the
  # same tests at -O2 and -O3.
  # g++ 12 reports maybe-uninitialized falsely inside std::regex and Beast once
  # the sanitizers instrument them, and at -O1 stringop-overflow on a vector
  # shrunk by a size it cannot prove large enough (a resize(size() - n) it
  # takes for a growth by nearly 2^64); the plain builds keep both warnings.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -O1 -Wno-maybe-uninitialized -Wno-stringop-overflow)
  add_link_options(-fsanitize=address,undefined)
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
