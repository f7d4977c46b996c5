# Environment for running the Qt programs as root and without a GPU: the browser engine's
# sandbox cannot run as root, and software rendering works everywhere.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --no-sandbox}"
export LIBGL_ALWAYS_SOFTWARE=1
