# Environment for running the Qt programs without a GPU: software rendering works everywhere.
# The browser engine's sandbox cannot run as root, so it is turned off for root alone.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --no-sandbox}"
else
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
fi
export LIBGL_ALWAYS_SOFTWARE=1
# ccache (used by the build when installed) rewrites paths below this folder to relative ones,
# so clones of the repository beside each other share cached objects; for the same reason the
# build folder is not hashed in (debug info may then name another clone's build folder).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
