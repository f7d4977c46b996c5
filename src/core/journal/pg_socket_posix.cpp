/*
 * Shuts both directions of the socket, so reads and writes blocked on it end.
 */
#include <sys/socket.h>

#include "core/journal/pg_socket.h"

namespace vantrell {

void endSocketWaits(int socket) {
    if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
}

}  // namespace vantrell
