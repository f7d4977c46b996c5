# Environment for running the Qt programs without a GPU: software rendering works everywhere.
# The browser engine's sandbox cannot run as root, so it is turned off for root alone.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --no-sandbox}"
else
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
fi
export LIBGL_ALWAYS_SOFTWARE=1
