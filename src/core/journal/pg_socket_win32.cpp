/*
 * Winsock form: shuts both directions, and ignores negative descriptors.
 */
#include <winsock2.h>

#include "core/journal/pg_socket.h"

namespace vantrell {

void endSocketWaits(int socket) {
    if (socket >= 0) ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

}  // namespace vantrell
