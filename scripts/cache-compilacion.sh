# Sourced by the scripts that configure a build. Unless the caller chose a compiler launcher, every
# build of this clone compiles through one compiler cache kept inside it (.cache/ccache), with paths
# taken from the clone's root: the builds made with the same flags (the test build, the release build
# beside it, the README's first command) compile JUCE once.
if command -v ccache > /dev/null; then
    raizCache=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    cacheCompilacion="env;CCACHE_DIR=$raizCache/.cache/ccache;CCACHE_BASEDIR=$raizCache;ccache"
    export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-$cacheCompilacion}"
    export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-$cacheCompilacion}"
fi
